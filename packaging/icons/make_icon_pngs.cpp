// Turns the default window icon (128 x 128 RGBA, as resources/icon/make_icon.cpp draws it) into
// the PNG files of the hicolor theme: OUTPUT_DIR/<n>x<n>/apps/NAME.png for every size given.
// Run at build time, so the launcher and the window show the same picture.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSourceSize = 128;
constexpr std::size_t kSourceBytes = kSourceSize * kSourceSize * 4;

struct PixbufOwner {
  GdkPixbuf* pixbuf;
  ~PixbufOwner() {
    if (pixbuf != nullptr) g_object_unref(pixbuf);
  }
};

bool read_source(const char* path, std::vector<guchar>& pixels) {
  std::ifstream in(path, std::ios::binary);
  pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

bool save_png(GdkPixbuf* pixbuf, const std::string& path) {
  GError* error = nullptr;
  if (gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, "compression", "9", nullptr)) return true;
  std::fprintf(stderr, "%s: %s\n", path.c_str(), error != nullptr ? error->message : "cannot save");
  if (error != nullptr) g_error_free(error);
  return false;
}

bool write_size(GdkPixbuf* source, int size, const std::string& out_dir, const std::string& name) {
  const std::string dir = out_dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) {
    std::perror(dir.c_str());
    return false;
  }
  const std::string path = dir + "/" + name + ".png";
  if (size == kSourceSize) return save_png(source, path);
  // Smaller sizes average whole source pixels; the one larger size can only interpolate.
  const GdkInterpType filter = size < kSourceSize ? GDK_INTERP_HYPER : GDK_INTERP_BILINEAR;
  PixbufOwner scaled{gdk_pixbuf_scale_simple(source, size, size, filter)};
  return scaled.pixbuf != nullptr && save_png(scaled.pixbuf, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_icon_pngs INPUT.rgba OUTPUT_DIR NAME SIZE...\n");
    return 2;
  }
  std::vector<guchar> pixels;
  if (!read_source(argv[1], pixels) || pixels.size() != kSourceBytes) {
    std::fprintf(stderr, "%s: expected %zu bytes of 128 x 128 RGBA\n", argv[1], kSourceBytes);
    return 1;
  }
  PixbufOwner source{gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kSourceSize,
                                              kSourceSize, kSourceSize * 4, nullptr, nullptr)};
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || !write_size(source.pixbuf, size, argv[2], argv[3])) return 1;
  }
  return 0;
}
