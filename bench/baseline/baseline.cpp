// The smallest WebKitGTK host we can write for the same job as the bridge: the page posts a
// request through a script message handler, the host answers by evaluating a script. The
// driver in bench/ runs it beside Quillory to show what the engine alone costs.
//
// Usage: quillory_bench_baseline [--reply] URL
// Request text: {"id":<n>,"cmd":"getAppName"}; answer: window.__baselineAnswer(<n>, "Quillory").
// With --reply the host answers through the message's own reply instead, with the answer's JSON
// text as a string that the page parses ("give" hands back the kept text as it is), and the page
// finds `window.__baselineReply` set.
// To time big payloads: {"id":<n>,"cmd":"take","data":<JSON>} keeps the data's text and answers
// null; {"id":<n>,"cmd":"give"} answers with JSON.parse('<the kept text>'), the quickest way we
// know to hand the engine a big value.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// Pulls the decimal id out of the request text. The page writes the object itself, so a scan
// for the first digits after "id": is all the parsing the baseline needs.
std::string_view request_id(std::string_view text) {
  constexpr std::string_view key = "\"id\":";
  const auto at = text.find(key);
  if (at == std::string_view::npos) return {};
  const auto begin = at + key.size();
  auto end = begin;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(begin, end - begin);
}

// The command name: the page writes "cmd" right after "id" and before any data.
std::string_view request_cmd(std::string_view text) {
  constexpr std::string_view key = "\"cmd\":\"";
  const auto at = text.find(key);
  if (at == std::string_view::npos) return {};
  const auto begin = at + key.size();
  const auto end = text.find('"', begin);
  return end == std::string_view::npos ? std::string_view{} : text.substr(begin, end - begin);
}

// The data's JSON text: everything after "data": up to the object's closing brace.
std::string_view request_data(std::string_view text) {
  constexpr std::string_view key = "\"data\":";
  const auto at = text.find(key);
  if (at == std::string_view::npos || text.empty() || text.back() != '}') return "null";
  const auto begin = at + key.size();
  return text.substr(begin, text.size() - 1 - begin);
}

// The payload kept by the last "take"; only the UI thread touches it.
std::string kept_data = "null";

// The answer's JSON text for the reply mode.
std::string answer_json(std::string_view text) {
  const std::string_view cmd = request_cmd(text);
  if (cmd == "take") {
    kept_data.assign(request_data(text));
    return "null";
  }
  if (cmd == "give") return kept_data;
  return "\"Quillory\"";
}

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer) {
  if (!jsc_value_is_string(value)) return TRUE;
  const GText text{jsc_value_to_string(value)};
  const std::string answer = answer_json(text.get());
  GBytes* bytes = g_bytes_new_static(answer.data(), answer.size());
  JSCValue* result = jsc_value_new_string_from_bytes(jsc_value_get_context(value), bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer web_view) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  const GText text{jsc_value_to_string(value)};
  const std::string_view id = request_id(text.get());
  if (id.empty()) return;
  const std::string_view cmd = request_cmd(text.get());
  std::string script = "window.__baselineAnswer(";
  script.append(id);
  if (cmd == "take") {
    kept_data.assign(request_data(text.get()));
    script.append(", null)");
  } else if (cmd == "give") {
    script.reserve(script.size() + kept_data.size() + kept_data.size() / 64 + 16);
    script.append(", JSON.parse('");
    for (const char c : kept_data) {
      if (c == '\\' || c == '\'') script.push_back('\\');
      script.push_back(c);
    }
    script.append("'))");
  } else {
    script.append(", \"Quillory\")");
  }
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(web_view), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool reply = argc == 3 && std::string_view(argv[1]) == "--reply";
  if (argc != 2 && !reply) {
    std::fprintf(stderr, "usage: %s [--reply] URL\n", argv[0]);
    return 2;
  }
  const char* url = argv[argc - 1];
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 101;
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* web_view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);  // the web view holds its own reference
  if (reply) {
    g_signal_connect(content, "script-message-with-reply-received::baseline", G_CALLBACK(on_message_with_reply),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "baseline", nullptr);
    WebKitUserScript* mark = webkit_user_script_new("window.__baselineReply = true", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, mark);
    webkit_user_script_unref(mark);
  } else {
    g_signal_connect(content, "script-message-received::baseline", G_CALLBACK(on_message), web_view);
    webkit_user_content_manager_register_script_message_handler(content, "baseline");
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quillory baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 800);
  gtk_container_add(GTK_CONTAINER(window), web_view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), url);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
