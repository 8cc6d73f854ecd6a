// Draws the default window icon: a rounded tile with a diagonal gradient and a white "Q"
// ring, 128 x 128 pixels of 8-bit RGBA, rows top to bottom. Run at build time; the bytes are
// then compiled into the program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 128;

// Coverage of a signed distance (negative inside) over one pixel, for soft edges.
double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

double rounded_square_distance(double x, double y, double half, double radius) {
  const double qx = std::abs(x) - half + radius;
  const double qy = std::abs(y) - half + radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT\n");
    return 2;
  }
  std::vector<std::uint8_t> pixels(kSize * kSize * 4);
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      const double x = col + 0.5 - kSize / 2.0;
      const double y = row + 0.5 - kSize / 2.0;
      const double tile = coverage(rounded_square_distance(x, y, 60.0, 22.0));
      const double t = (col + row) / (2.0 * kSize);
      // Teal at the top left fading to indigo at the bottom right.
      double r = 20 + t * (72 - 20), g = 160 + t * (60 - 160), b = 160 + t * (200 - 160);
      const double ring = std::abs(std::hypot(x, y + 4) - 30.0) - 8.0;
      const double tail = segment_distance(x, y, 12, 16, 34, 40) - 8.0;
      const double glyph = coverage(std::min(ring, tail));
      r += (255 - r) * glyph;
      g += (255 - g) * glyph;
      b += (255 - b) * glyph;
      std::uint8_t* p = &pixels[(row * kSize + col) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(r));
      p[1] = static_cast<std::uint8_t>(std::lround(g));
      p[2] = static_cast<std::uint8_t>(std::lround(b));
      p[3] = static_cast<std::uint8_t>(std::lround(255 * tile));
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(pixels.data(), 1, pixels.size(), out) != pixels.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
