#pragma once
// The JSON forms of the window types that pages receive, in window module answers and in window
// events alike.
#include <optional>
#include <string>
#include <vector>

#include "platform/api/theme.hpp"
#include "platform/api/window_control.hpp"

namespace quillory::window_json {

std::string size(const platform::PhysicalSize& size);             // {"width":..,"height":..}
std::string position(const platform::PhysicalPosition& position); // {"x":..,"y":..}
std::string monitor(const std::optional<platform::Monitor>& monitor);  // null when absent
std::string monitors(const std::vector<platform::Monitor>& monitors);
std::string theme(Theme theme);                                     // "light" or "dark"
std::string number(double value);                                   // null when not finite
std::string boolean(bool value);
std::string scale_change(double scale_factor, const platform::PhysicalSize& size);

}  // namespace quillory::window_json
