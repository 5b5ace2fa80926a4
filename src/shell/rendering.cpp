// How the page is drawn on a machine without a GPU (a virtual machine, a container, a
// virtual or remote display). GDK and WebKit draw through OpenGL where they can, and
// there that OpenGL is Mesa's software rasterizer: GDK loads it to choose the window's
// visual (about 40 ms of gtk_init), WebKit probes it for its DMA-BUF renderer (about
// 40 ms of making the web context), and the page's process sets up its compositor on it
// before its first frame, holding the first paint back by about 0.3 s. Drawing on the
// CPU from the start, as WebKit does with hardware acceleration off, shows the same
// pixels sooner; WebGL still works. With a GPU nothing changes.
#include <glib.h>

#include "core/render_node.h"
#include "shell/shell_internal.h"

namespace tessik::shell {

bool prepare_rendering() {
  if (core::has_render_node("/dev/dri")) return false;
  // Neither has an interface of its own; both are read before anything is drawn. The
  // engine's environment was taken before this, so the user's programs never see them.
  // A value the user set stays.
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  return true;
}

}  // namespace tessik::shell
