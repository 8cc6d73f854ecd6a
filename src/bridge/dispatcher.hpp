#pragma once
// Receives request envelopes from pages, routes them and answers through the answer script.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.hpp"
#include "core/config.hpp"
#include "core/task_pool.hpp"
#include "core/window.hpp"
#include "platform/api/event_loop.hpp"

namespace quillory {

struct Envelope;
class Answerer;

class Dispatcher {
 public:
  using PageLoadHook = std::function<void(const WindowHandle&, const std::string& url)>;

  // `modules[i]` is the module named kModuleNames[i].
  Dispatcher(platform::EventLoop& loop, TaskPool& pool, std::shared_ptr<const BuiltinConfig> config,
             ModuleTable modules);

  // UI thread. The web view's message channel: only documents of the application origin reach
  // the dispatcher; messages from any other document are dropped unanswered. `reply`, when the
  // backend gives one, carries the message's answer back to the document that posted it.
  void on_web_message(const WindowHandle& window, std::string_view document_origin, std::string_view text,
                      platform::MessageReplyPtr reply = nullptr);

  // UI thread. Parses, routes and starts one request. A request that is never answered releases
  // its reply unused.
  void handle_request(const WindowHandle& window, std::string_view text, platform::MessageReplyPtr reply = nullptr);

  void add_page_load_hook(PageLoadHook hook) { page_load_hooks_.push_back(std::move(hook)); }

 private:
  void call_module(Answerer answer, json::Value args, const Envelope& envelope);

  platform::EventLoop& loop_;
  TaskPool& pool_;
  std::shared_ptr<const BuiltinConfig> config_;
  std::string app_origin_;
  ModuleTable modules_;
  std::vector<PageLoadHook> page_load_hooks_;
};

}  // namespace quillory
