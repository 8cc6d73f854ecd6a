/*
 * Checks how a point is classified against a window's resize border, and how the border width
 * grows with display scale.
 */
#include "core/border_resize.hpp"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(BorderResize, ClassifiesEdgesAndCornersInsideTheZone) {
  // Corners are left, top, right and bottom, so the window spans x 100 to 900 and y 200 to 800.
  const EdgeRect window{100, 200, 900, 800};  // 800 x 600
  const int zone = edge_zone_width(1.0);
  ASSERT_EQ(zone, 5);
  // With a zone of 5, the left band is x 100 to 104 and the right band 895 to 899, so the right
  // coordinate itself lies outside the window. The top and bottom bands work the same way on y. A
  // point inside both a horizontal and a vertical band is a corner.
  const struct {
    int x, y;
    std::optional<WindowEdge> edge;
  } cases[] = {
      {100, 500, WindowEdge::Left},        {104, 500, WindowEdge::Left},         {105, 500, std::nullopt},
      {895, 500, WindowEdge::Right},       {894, 500, std::nullopt},             {899, 500, WindowEdge::Right},
      {500, 204, WindowEdge::Top},         {500, 795, WindowEdge::Bottom},       {500, 500, std::nullopt},
      {101, 201, WindowEdge::TopLeft},     {898, 202, WindowEdge::TopRight},     {102, 799, WindowEdge::BottomLeft},
      {899, 799, WindowEdge::BottomRight},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_window_edge(c.x, c.y, window, zone), c.edge) << c.x << "," << c.y;
}

TEST(BorderResize, ZoneIsFiveLogicalPixelsRounded) {
  // 5 × 1.25 = 6.25 rounds to 6, and 5 × 1.5 = 7.5 rounds up to 8.
  EXPECT_EQ(edge_zone_width(1.25), 6);
  EXPECT_EQ(edge_zone_width(1.5), 8);
  EXPECT_EQ(edge_zone_width(2.0), 10);
}

}  // namespace
}  // namespace quillory
