/*
 * Decodes the page's GlobalShortcut messages into Op variants and runs each against the
 * ShortcutRegistry on the UI thread. read_op picks the variant by its "cmd" field through kOps and
 * then reads its fields; run dispatches on the variant, parses texts on the calling thread where
 * it needs to, and only then hops to the UI thread through on_ui, blocking until the registry
 * answers. Registered handlers hold their window weakly and answer the page through its answer
 * script on every press.
 */
#include "services/shortcut/global_shortcut_module.hpp"

#include <functional>
#include <optional>

#include "base/overloaded.hpp"
#include "bridge/answer.hpp"
#include "bridge/op_table.hpp"
#include "core/ui_wait.hpp"

namespace quillory::global_shortcut {

Register read_op(const json::Value& message, std::type_identity<Register>) {
  const json::Fields fields(message, "struct variant GlobalShortcutCmd::Register");
  return {fields.get<std::string>("shortcut"), fields.get<std::uint64_t>("handler")};
}
RegisterAll read_op(const json::Value& message, std::type_identity<RegisterAll>) {
  const json::Fields fields(message, "struct variant GlobalShortcutCmd::RegisterAll");
  return {fields.get<std::vector<std::string>>("shortcuts"), fields.get<std::uint64_t>("handler")};
}
Unregister read_op(const json::Value& message, std::type_identity<Unregister>) {
  const json::Fields fields(message, "struct variant GlobalShortcutCmd::Unregister");
  return {fields.get<std::string>("shortcut")};
}
// UnregisterAll carries no fields, so the message is not read.
UnregisterAll read_op(const json::Value&, std::type_identity<UnregisterAll>) { return {}; }
IsRegistered read_op(const json::Value& message, std::type_identity<IsRegistered>) {
  const json::Fields fields(message, "struct variant GlobalShortcutCmd::IsRegistered");
  return {fields.get<std::string>("shortcut")};
}

namespace {

constexpr OpTable<Op, 5> kOps{{
    op<Op, Register>("register"),
    op<Op, RegisterAll>("registerAll"),
    op<Op, Unregister>("unregister"),
    op<Op, UnregisterAll>("unregisterAll"),
    op<Op, IsRegistered>("isRegistered"),
}};
static_assert(kOps.covers_variant());

// Runs `call` with the registry on the UI thread and waits for its result.
template <class T>
Result<T> on_ui(const ShortcutDeps& deps, std::function<Result<T>(ShortcutRegistry&)> call) {
  // The registry is captured by reference and `call` is moved in; the lambda runs on the UI thread
  // and hands its result to `done`.
  return wait_for_ui<Result<T>>(deps.loop, Error(ErrorKind::SendMessage),
                                [&registry = deps.registry, call = std::move(call)](UiAnswerCallback<Result<T>> done) {
                                  done(call(registry));
                                });
}

// Maps a unit result to the page's answer: the error as it is, or JSON null on success.
Outcome null_or_error(const Result<Unit>& result) {
  if (!result) return result.error();
  return JsonText::null();
}

Outcome register_one(const Register& o, const CallContext& context, const ShortcutDeps& deps) {
  // Parsing here refuses a bad text without a UI visit; the registry parses again and also refuses
  // texts with no key or no keysym.
  if (auto parsed = parse_accelerator(o.shortcut); !parsed) return std::move(parsed).error();
  // One handler per request; the registry stores a copy of it.
  auto handler = page_handler(deps.loop, context.window, o.handler);
  return null_or_error(on_ui<Unit>(deps, [text = o.shortcut, handler](ShortcutRegistry& registry) {
    return registry.register_shortcut(text, handler);
  }));
}

// The texts before the first one that does not parse are registered in one visit to the UI
// thread; that text's failure then answers, as if it had been tried in its turn.
Outcome register_all(const RegisterAll& o, const CallContext& context, const ShortcutDeps& deps) {
  // Example: ["Ctrl+A", "Ctrl++", "Ctrl+B"] collects only "Ctrl+A", keeps the empty-token error,
  // and never tries "Ctrl+B".
  std::vector<std::string> parsed_texts;
  std::optional<Error> parse_failure;
  for (const auto& text : o.shortcuts) {
    auto parsed = parse_accelerator(text);
    if (!parsed) {
      parse_failure = std::move(parsed).error();
      break;
    }
    parsed_texts.push_back(text);
  }
  if (!parsed_texts.empty()) {
    auto handler = page_handler(deps.loop, context.window, o.handler);
    auto registered = on_ui<Unit>(deps, [texts = std::move(parsed_texts), handler](ShortcutRegistry& registry) {
      return registry.register_all(texts, handler);
    });
    // A registry failure answers in place of a later parse failure, since the registry stops at
    // its first failure and the texts after it would not have been tried either.
    if (!registered) return std::move(registered).error();
  }
  // Reached after every parsed text was registered, or when the first text already failed to
  // parse.
  if (parse_failure) return std::move(*parse_failure);
  return JsonText::null();
}

}  // namespace

Op read_op(const json::Value& message) {
  return kOps.read(message, "cmd", "internally tagged enum GlobalShortcutCmd");
}

ShortcutHandler page_handler(platform::EventLoop& loop, const WindowHandle& window, std::uint64_t handler) {
  // Held weakly: a registration outlives its window, whose presses then go nowhere.
  return [&loop, target = std::weak_ptr<Window>(window), handler](const std::string& registered_text) {
    // Runs the page's callback `handler` with the registered text as a JSON string; `loop` is held
    // by reference, so it must outlive every registration made with this handler.
    if (auto window = target.lock()) run_page_script(loop, window, answer_script(handler, json::quote(registered_text)));
  };
}

Outcome run(const Op& op, const CallContext& context, const ShortcutDeps& deps) {
  return std::visit(overloaded{
                        [&](const Register& o) { return register_one(o, context, deps); },
                        [&](const RegisterAll& o) { return register_all(o, context, deps); },
                        [&](const Unregister& o) {
                          // Unregister does not parse: an unknown or malformed text is ignored and
                          // the answer is still null.
                          return null_or_error(on_ui<Unit>(deps, [text = o.shortcut](ShortcutRegistry& registry) {
                            registry.unregister(text);
                            return Result<Unit>(Unit{});
                          }));
                        },
                        [&](const UnregisterAll&) {
                          return null_or_error(on_ui<Unit>(deps, [](ShortcutRegistry& registry) {
                            registry.unregister_all();
                            return Result<Unit>(Unit{});
                          }));
                        },
                        [&](const IsRegistered& o) -> Outcome {
                          // Unlike unregister, an unparsable text is refused here before the UI
                          // visit.
                          if (auto parsed = parse_accelerator(o.shortcut); !parsed) return std::move(parsed).error();
                          auto registered = on_ui<bool>(deps, [text = o.shortcut](ShortcutRegistry& registry) {
                            return registry.is_registered(text);
                          });
                          if (!registered) return std::move(registered).error();
                          // The answer is the JSON literal true or false.
                          return JsonText{registered.value() ? "true" : "false"};
                        },
                    },
                    op);
}

ModuleEntry module(ShortcutDeps deps) {
  // `deps` is copied into the run lambda; the loop and registry it refers to must outlive the
  // module entry.
  return {kName, typed_module([](const json::Value& message) { return read_op(message); },
                              [deps](const Op& op, const CallContext& context) { return run(op, context, deps); })};
}

}  // namespace quillory::global_shortcut
