/*
 * Finds the window border or corner under a cursor point, using a zone width scaled from logical
 * to device pixels.
 */
#include "core/border_resize.hpp"

#include <cmath>

namespace quillory {

std::optional<WindowEdge> classify_window_edge(int x, int y, const EdgeRect& window, int zone) {
  const bool left = x < window.left + zone;
  const bool right = x >= window.right - zone;
  const bool top = y < window.top + zone;
  const bool bottom = y >= window.bottom - zone;
  // Corners are tested first, so a point in two zones resizes diagonally: with zone 5 and right
  // 800, x=797, y=2 gives TopRight.
  if (top && left) return WindowEdge::TopLeft;
  if (top && right) return WindowEdge::TopRight;
  if (bottom && left) return WindowEdge::BottomLeft;
  if (bottom && right) return WindowEdge::BottomRight;
  if (left) return WindowEdge::Left;
  if (right) return WindowEdge::Right;
  if (top) return WindowEdge::Top;
  if (bottom) return WindowEdge::Bottom;
  return std::nullopt;
}

int edge_zone_width(double scale) { return static_cast<int>(std::lround(5.0 * scale)); }

}  // namespace quillory
