#include "platform/gtk/channel_script.hpp"

#include "bridge/event_scripts.hpp"
#include "json/write.hpp"
#include "bridge/page_scripts.hpp"

namespace quillory::resources {
extern const std::string_view script_channel;
extern const std::string_view script_channel_world;
}  // namespace quillory::resources

namespace quillory::gtk {

const ChannelNames& channel_names() {
  static const ChannelNames names{"quillory-" + events::random_uuid_v4(), "quillory" + events::random_uuid_v4(),
                                  "quillory-" + events::random_uuid_v4()};
  return names;
}

std::string channel_page_script() {
  return fill_template(resources::script_channel,
                       {{"channel_event", TemplateSlot::Kind::Script, json::quote(channel_names().event)}});
}

std::string channel_world_script() {
  const auto& names = channel_names();
  return fill_template(resources::script_channel_world,
                       {{"channel_event", TemplateSlot::Kind::Script, json::quote(names.event)},
                        {"handler_name", TemplateSlot::Kind::Script, json::quote(names.handler)}});
}

}  // namespace quillory::gtk
