#pragma once

namespace quillory {

// The light or dark look of a window, as the page names it ("light", "dark").
enum class Theme { Light, Dark };

}  // namespace quillory
