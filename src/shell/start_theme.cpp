// GTK reads its theme, about 170 KB of style sheets and 15 ms of the main thread, when
// the first widget asks for its style: the web view, which must exist before its page's
// process can be started. The view is made under an empty theme of ours instead, and
// GTK reads the desktop's theme right after that process has been started, while it
// starts, before any window is shown. GTK takes a theme named by GTK_THEME from its
// own resources first, so the empty one is a resource; a GTK_THEME the user set is left
// alone, and the page's processes never see ours.
#include "shell/shell_internal.h"

extern "C" const char tessik_start_theme[];
extern "C" const std::uint64_t tessik_start_theme_size;

namespace tessik::shell {
namespace {

constexpr char kThemeVariable[] = "GTK_THEME";
constexpr char kStartTheme[] = "tessik-start";

}  // namespace

bool start_without_theme() {
  if (g_getenv(kThemeVariable)) return false;
  BytesPtr bytes{g_bytes_new_static(tessik_start_theme, tessik_start_theme_size)};
  GResource* resource = g_resource_new_from_data(bytes.get(), nullptr);
  if (!resource) return false;
  g_resources_register(resource);  // kept for the whole run
  g_setenv(kThemeVariable, kStartTheme, TRUE);
  return true;
}

void forget_start_theme() { g_unsetenv(kThemeVariable); }

void read_desktop_theme() { g_object_notify(G_OBJECT(gtk_settings_get_default()), "gtk-theme-name"); }

}  // namespace tessik::shell
