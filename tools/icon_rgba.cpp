// icon-rgba <png> <size> <output>: writes the image's pixels as raw RGBA, 8 bits a
// channel, rows from top to bottom, no padding: the window icon's compiled-in form.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icon-rgba <png> <size> <output>\n");
    return 2;
  }
  const int size = std::stoi(argv[2]);
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!pixbuf) {
    std::fprintf(stderr, "icon-rgba: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  if (gdk_pixbuf_get_width(pixbuf) != size || gdk_pixbuf_get_height(pixbuf) != size ||
      !gdk_pixbuf_get_has_alpha(pixbuf) || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_n_channels(pixbuf) != 4) {
    std::fprintf(stderr, "icon-rgba: %s is not a %dx%d RGBA image\n", argv[1], size, size);
    g_object_unref(pixbuf);
    return 1;
  }
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  std::string raw;
  for (int y = 0; y < size; ++y) raw.append(reinterpret_cast<const char*>(pixels + y * stride), size * 4);
  g_object_unref(pixbuf);
  std::ofstream(argv[3], std::ios::binary | std::ios::trunc) << raw;
  return 0;
}
