#include "bridge/dispatcher.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "bridge/answer.hpp"
#include "core/allocator.hpp"
#include "json/parse.hpp"

namespace quillory {

struct Envelope {
  std::string cmd;
  std::uint64_t callback = 0;
  std::uint64_t error = 0;
  std::optional<std::string> module;
};

namespace {

constexpr std::string_view kPageLoadNotice = "__initialized";
constexpr std::string_view kPluginPrefix = "plugin:";
// The rejection of an operation that failed with something other than a standard exception.
constexpr std::string_view kUnknownFailure = "the operation failed unexpectedly";

// Takes the four envelope fields out of `value`, leaving the arguments behind.
Envelope read_envelope(json::Value& value) {
  json::Fields fields(value, "struct InvokeMessage");
  Envelope envelope;
  envelope.cmd = fields.get<std::string>("cmd");
  envelope.callback = fields.get<std::uint64_t>("callback");
  envelope.error = fields.get<std::uint64_t>("error");
  envelope.module = fields.get<std::optional<std::string>>("__bridgeModule");
  for (auto key : {"cmd", "callback", "error", "__bridgeModule"}) value.take(key);
  return envelope;
}

std::string plugin_name(std::string_view cmd) {
  std::string name;
  for (std::size_t at = 0; at < cmd.size();) {
    if (cmd.substr(at, kPluginPrefix.size()) == kPluginPrefix) {
      at += kPluginPrefix.size();
    } else {
      name.push_back(cmd[at++]);
    }
  }
  return name.substr(0, name.find('|'));
}

// The name between the first two backticks of an "unknown variant" description.
std::optional<std::string_view> unknown_variant_name(std::string_view text) {
  if (text.size() < 15 || !text.starts_with("unknown variant")) return std::nullopt;
  const auto open = text.find('`');
  if (open == text.npos) return std::nullopt;
  const auto close = text.find('`', open + 1);
  if (close == text.npos) return std::nullopt;
  return text.substr(open + 1, close - open - 1);
}

}  // namespace

Dispatcher::Dispatcher(platform::EventLoop& loop, TaskPool& pool, std::shared_ptr<const BuiltinConfig> config,
                       ModuleTable modules)
    : loop_(loop),
      pool_(pool),
      config_(std::move(config)),
      app_origin_(config_->app_origin()),
      modules_(std::move(modules)) {
  for (std::size_t i = 0; i < kModuleCount; ++i) {
    if (modules_[i].name != kModuleNames[i]) throw std::logic_error("module table out of order");
  }
}

void Dispatcher::on_web_message(const WindowHandle& window, std::string_view document_origin,
                                std::string_view text, platform::MessageReplyPtr reply) {
  // An opaque origin (a sandboxed document, a data: frame) is never the application's, whatever
  // its address says.
  if (document_origin == "null" || document_origin != app_origin_) return;
  handle_request(window, text, std::move(reply));
}

void Dispatcher::handle_request(const WindowHandle& window, std::string_view text, platform::MessageReplyPtr reply) {
  note_message_size(text.size());
  auto parsed = json::parse(text);
  auto envelope = parsed ? json::read_or_error([&] { return read_envelope(parsed.value()); })
                         : Result<Envelope, json::ReadError>(json::ReadError{parsed.error()});
  if (!envelope) {
    run_page_script(loop_, window,
                    "console.error(" + json::quote("JSON error: " + envelope.error().description) + ")");
    return;
  }
  json::Value& args = parsed.value();
  const Envelope& request = envelope.value();

  // Marks the end of a large request too, which parsing may have taken a while to reach.
  note_message_size(text.size());
  if (request.cmd == kPageLoadNotice) {
    auto url = json::read_or_error([&] { return json::Fields(args, "struct PageLoadPayload").get<std::string>("url"); });
    if (url) {
      for (const auto& hook : page_load_hooks_) hook(window, url.value());
    }
    return;
  }
  if (request.module) {
    call_module(Answerer(loop_, window, request.callback, request.error, std::move(reply)), std::move(args), request);
    return;
  }
  if (request.cmd.starts_with(kPluginPrefix)) {
    Answerer(loop_, window, request.callback, request.error, std::move(reply))
        .reject("plugin " + plugin_name(request.cmd) + " not found");
    return;
  }
  // Application commands: none are registered, and such requests are deliberately never
  // answered, which leaves the page's promise pending.
}

void Dispatcher::call_module(Answerer answer, json::Value args, const Envelope& request) {
  const std::string& name = *request.module;
  args.set("module", json::Value(name));

  const ModuleEntry* module = nullptr;
  for (const auto& entry : modules_) {
    if (entry.name == name) module = &entry;
  }
  auto operation = json::read_or_error([&]() -> Operation {
    if (module == nullptr) json::fail_variant(name, kModuleNames);
    const json::Value* message = args.find("message");
    if (message == nullptr) json::fail_missing("message");
    auto read = module->read(*message);
    if (!read) throw std::move(read).error();
    return std::move(read).value();
  });

  if (!operation) {
    const std::string& description = operation.error().description;
    const auto unknown = unknown_variant_name(description);
    // An unknown module is told apart by the lookup, not by the description: a name with a
    // backtick in it cuts the description's name short.
    if (module == nullptr || (unknown && *unknown == name)) {
      answer.reject("The `" + name + "` module is not enabled. You must enable one of its APIs in the allowlist.");
    } else if (unknown && module->refuse_unknown != nullptr) {
      answer.reject(module->refuse_unknown(*unknown));
    } else {
      answer.reject(description);
    }
    return;
  }

  CallContext context{answer.window(), config_};
  pool_.spawn([answer = std::move(answer), context = std::move(context), op = std::move(operation).value()]() mutable {
    try {
      Outcome outcome = op(context);
      if (outcome) {
        answer.resolve(outcome.value().text);
      } else if (outcome.error().kind() == ErrorKind::Unanswered) {
        if (!outcome.error().text().empty()) std::fprintf(stderr, "%s\n", outcome.error().value().c_str());
      } else {
        answer.reject(outcome.error());
      }
    } catch (const std::exception& failure) {
      // A fault inside an operation still settles its request.
      answer.reject(Error(ErrorKind::Task, failure.what()));
    } catch (const json::ReadError& failure) {
      answer.reject(failure.description);
    } catch (...) {
      answer.reject(Error(ErrorKind::Task, std::string(kUnknownFailure)));
    }
  });
}

}  // namespace quillory
