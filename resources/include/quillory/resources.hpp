#pragma once
// Resources compiled into the program at build time (see resources/CMakeLists.txt).
#include <string_view>

namespace quillory::resources {

// 128 x 128 pixels, 8-bit RGBA, rows top to bottom.
extern const std::string_view default_icon_rgba;

}  // namespace quillory::resources
