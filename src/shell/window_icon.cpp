#include "shell/window_icon.h"

namespace tessik::shell {

GObjectPtr<GdkPixbuf> icon_pixbuf(const core::Icon& icon) {
  if (icon.rgba.empty() || icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return nullptr;
  // The pixbuf takes its own reference to the bytes; ours ends here.
  const BytesPtr bytes{g_bytes_new_static(icon.rgba.data(), icon.rgba.size())};
  return adopt(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
}

}  // namespace tessik::shell
