// The process entry: the built-in configuration, handed to the host with the desktop services
// of the system it runs on.
#include <string>
#include <utility>

#include "core/allocator.hpp"
#include "core/config.hpp"
#include "platform/gtk/entry.hpp"
#include "platform/linux/linux_services.hpp"

#ifdef QUILLORY_TEST_SCOPES
namespace {

// The test build of the program: the shipped configuration with HTTP and shell scopes that
// reach the loopback application server and a few harmless programs, so the tests can drive
// the engines behind those modules. The shipped program keeps every scope empty.
std::shared_ptr<const quillory::BuiltinConfig> with_test_scopes(std::shared_ptr<const quillory::BuiltinConfig> shipped) {
  using quillory::CommandArgumentSetting;
  auto config = std::make_shared<quillory::BuiltinConfig>(*shipped);
  config->http_scope = {QUILLORY_TEST_HTTP_SCOPE};
  config->shell_scope.named_commands = {
      {"sleep", "sleep", false, std::vector<CommandArgumentSetting>{{true, "[0-9]+"}}},
      {"cat", "cat", false, std::vector<CommandArgumentSetting>{}},
      {"printf", "printf", false, std::nullopt},
  };
  return config;
}

}  // namespace
#endif

int main() {
  quillory::tune_allocator_for_large_messages();
  auto config = quillory::make_builtin_config(std::string(quillory::compiled_app_url()));
#ifdef QUILLORY_TEST_SCOPES
  config = with_test_scopes(std::move(config));
#endif
  auto services = quillory::platform::linux_system_services(config->identifier);
  return quillory::gtk::run_program(std::move(config), std::move(services));
}
