#pragma once
// Receives request envelopes from pages, routes them and answers through the answer script.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.hpp"
#include "host/config.hpp"
#include "host/task_pool.hpp"
#include "host/window.hpp"
#include "platform/event_loop.hpp"

namespace quillory {

struct Envelope;

class Dispatcher {
 public:
  using PageLoadHook = std::function<void(const WindowHandle&, const std::string& url)>;

  // `modules` holds one entry per name of kModuleNames.
  Dispatcher(platform::EventLoop& loop, TaskPool& pool, std::shared_ptr<const BuiltinConfig> config,
             std::vector<ModuleEntry> modules);

  // UI thread. The web view's message channel: only documents of the application origin reach
  // the dispatcher; messages from any other document are dropped unanswered.
  void on_web_message(const WindowHandle& window, std::string_view document_origin, std::string_view text);

  // UI thread. Parses, routes and starts one request.
  void handle_request(const WindowHandle& window, std::string_view text);

  void add_page_load_hook(PageLoadHook hook) { page_load_hooks_.push_back(std::move(hook)); }

 private:
  void call_module(const WindowHandle& window, json::Value args, const Envelope& envelope);

  platform::EventLoop& loop_;
  TaskPool& pool_;
  std::shared_ptr<const BuiltinConfig> config_;
  std::string app_origin_;
  std::vector<ModuleEntry> modules_;
  std::vector<std::string_view> module_names_;
  std::vector<PageLoadHook> page_load_hooks_;
};

}  // namespace quillory
