// Where the desktop runs no session bus (a bare X server, a remote display), GLib,
// GTK's accessibility bridge and WebKit each try to start one through dbus-launch when
// they first look for it. Without dbus-launch those are three failed process starts,
// about 40 ms before the page's process is started. When no bus can be found or
// started, they are told at once that there is none; nothing else changes.
#include <glib.h>

#include "shell/gobject_ptr.h"
#include "shell/shell_internal.h"

namespace tessik::shell {

void skip_missing_session_bus() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const GCharPtr bus{g_build_filename(g_get_user_runtime_dir(), "bus", nullptr)};
  if (g_file_test(bus.get(), G_FILE_TEST_EXISTS)) return;
  const GCharPtr launcher{g_find_program_in_path("dbus-launch")};
  if (launcher) return;
  // The engine's environment was taken before this, so the user's programs never see it.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
}

}  // namespace tessik::shell
