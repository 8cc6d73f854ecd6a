#pragma once
// Which border of an undecorated window lies under the cursor, for resizing it from the page.
#include <optional>

namespace quillory {

enum class WindowEdge { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

struct EdgeRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom are one past the last pixel
};

// The zone is `zone` pixels wide along each border, measured inside `window`; nullopt when the
// point lies in none of them.
std::optional<WindowEdge> classify_window_edge(int x, int y, const EdgeRect& window, int zone);

// The zone width for 5 logical pixels at `scale` (device pixels per logical pixel).
int edge_zone_width(double scale);

}  // namespace quillory
