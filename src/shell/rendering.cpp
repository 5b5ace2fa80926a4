// How the page is drawn on a machine without a GPU (a virtual machine, a container, a
// virtual or remote display). GDK and WebKit draw through OpenGL where they can, and
// there that OpenGL is Mesa's software rasterizer: GDK loads it to choose the window's
// visual (about 40 ms of gtk_init), WebKit probes it for its DMA-BUF renderer (about
// 40 ms of making the web context), and the page's process sets up its compositor on it
// before its first frame, holding the first paint back by about 0.3 s. Drawing on the
// CPU from the start, as WebKit does with hardware acceleration off, shows the same
// pixels sooner; WebGL still works. With a GPU nothing changes.
#include <dlfcn.h>
#include <glib.h>

#include "core/render_node.h"
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

constexpr char kEglVendors[] = "__EGL_VENDOR_LIBRARY_FILENAMES";

// Drawing on the CPU, WebKit's window side still opens an EGL display as it starts the
// page's process, which loads the rasterizer with its compiler: about 30 ms of the
// main thread and 10 MiB of the host's own memory, for a display it never draws on.
// The EGL library reads its list of drivers once, at its first call: made now with an
// empty list, it finds none for the host. The list is back before the page's process
// starts, so that process still loads the rasterizer for WebGL. An EGL set-up of the
// user's own is left alone.
void leave_window_side_without_gl() {
  if (g_getenv(kEglVendors)) return;
  using QueryString = const char* (*)(void* display, int name);
  auto query = reinterpret_cast<QueryString>(dlsym(RTLD_DEFAULT, "eglQueryString"));
  if (!query) return;
  constexpr int kEglExtensions = 0x3055;
  g_setenv(kEglVendors, "/dev/null", TRUE);
  query(nullptr, kEglExtensions);
  g_unsetenv(kEglVendors);
}

}  // namespace

bool prepare_rendering() {
  if (core::has_render_node("/dev/dri")) return false;
  // Neither has an interface of its own; both are read before anything is drawn. The
  // engine's environment was taken before this, so the user's programs never see them.
  // A value the user set stays.
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  leave_window_side_without_gl();
  return true;
}

}  // namespace tessik::shell
