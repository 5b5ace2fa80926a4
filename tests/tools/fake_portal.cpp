// fake-portal: the desktop portal's Settings interface on the session bus, for tests
// of the colour scheme. It serves org.freedesktop.appearance color-scheme, starting at
// the value of its argument ("dark", "light" or "none"), prints "ready" once it owns
// its name, and takes a new value per line on standard input, announcing each change
// with SettingChanged as the real portal does.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

namespace {

guint32 scheme = 0;
GDBusConnection* connection = nullptr;

guint32 parse(const char* word) {
  // Compares only the word's length, so the line from standard input still matches with its line
  // end attached; any other word gives 0.
  if (std::strncmp(word, "dark", 4) == 0) return 1;
  if (std::strncmp(word, "light", 5) == 0) return 2;
  return 0;
}

const char* kIntrospection =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "<property name='version' type='u' access='read'/>"
    "</interface></node>";

// ReadOne and Read share this handler. Any namespace or key other than the colour scheme gets a
// NotFound error. Read wraps the value in one more variant, so it answers a variant inside a
// variant, while ReadOne answers the bare uint32 inside its single variant.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  g_variant_get(parameters, "(&s&s)", &ns, &key);
  if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "no such setting");
    return;
  }
  GVariant* value = g_variant_new_uint32(scheme);
  if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

// Returns 2 for whatever property is asked, since version is the only one declared.
GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer) {
  return g_variant_new_uint32(2);
}

// A failed read or the end of input (the watch also fires on hang-up) stops the main loop, which
// ends the program.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer loop) {
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }
  scheme = parse(line);
  g_free(line);
  // With no destination the signal is broadcast. It carries the uint32 in a single variant, as
  // ReadOne does.
  g_dbus_connection_emit_signal(
      connection, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
      g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(scheme)), nullptr);
  // Flushing before printing "changed" means a test that reads that line knows the signal has
  // already left.
  g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  std::printf("changed %u\n", scheme);
  std::fflush(stdout);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  scheme = argc > 1 ? parse(argv[1]) : 0;
  GError* error = nullptr;
  connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    std::fprintf(stderr, "fake-portal: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // The vtable is static so that it outlives the registration; only calls and property reads are
  // handled, not property writes.
  static const GDBusInterfaceVTable vtable{on_call, on_get, nullptr, {}};
  // The object is registered before the name is requested, so a call that arrives as soon as the
  // name is owned finds it.
  g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                    nullptr, nullptr, &error);
  GVariant* owned =
      g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  // Only a failed call ends the program with 1; the reply's value is not looked at.
  if (!owned) {
    std::fprintf(stderr, "fake-portal: %s\n", error->message);
    return 1;
  }
  g_variant_unref(owned);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), on_input, loop);
  // Printed only after the name request, so a test that waits for "ready" can call the portal at
  // once.
  std::printf("ready\n");
  std::fflush(stdout);
  g_main_loop_run(loop);
  return 0;
}
