#pragma once
// The desktop services of a Linux desktop outside the toolkit, for the GTK program: X11 hot
// keys and the freedesktop notification service.
#include <string>

#include "platform/gtk/entry.hpp"

namespace quillory::platform {

// `app_name` names the program towards the notification service.
gtk::SystemServices linux_system_services(std::string app_name);

}  // namespace quillory::platform
