#pragma once
#include <string_view>

namespace quillory {

// The feature name the not-permitted text carries when the window module's reader meets a
// name it does not know: a retired command name, or "window" for anything else.
std::string_view window_feature_name(std::string_view unknown_name);

}  // namespace quillory
