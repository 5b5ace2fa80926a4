// Light or dark, as the desktop says: the portal's org.freedesktop.appearance
// color-scheme setting (0 no preference, 1 prefer dark, 2 prefer light), read once at
// start and followed while it changes. The web view derives the page's
// prefers-color-scheme from GTK's gtk-application-prefer-dark-theme, which this sets.
// Without a session bus or a portal nothing changes.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The value may come wrapped in one or two variants (Read wraps it once more).
void apply(GVariant* value) {
  VariantPtr inner{g_variant_ref(value)};
  while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) inner.reset(g_variant_get_variant(inner.get()));
  if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
    const bool dark = g_variant_get_uint32(inner.get()) == 1;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
  }
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer) noexcept {
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  const VariantPtr owned{value};
  if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) apply(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  GErrorOut error;
  const VariantPtr reply{g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out())};
  if (!reply) {
    // Portals before version 2 have Read only.
    if (data && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      g_dbus_connection_call(G_DBUS_CONNECTION(source), kPortal, kPath, kSettings, "Read",
                             g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1,
                             nullptr, on_read, nullptr);
    }
    return;
  }
  const VariantPtr value{g_variant_get_child_value(reply.get(), 0)};
  apply(value.get());
}

void on_bus(GObject*, GAsyncResult* result, gpointer) noexcept {
  GErrorOut error;
  GDBusConnection* bus = g_bus_get_finish(result, error.out());
  if (!bus) return;
  // The subscription and the connection stay for the whole run.
  g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, kNamespace,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_changed, nullptr, nullptr);
  g_dbus_connection_call(bus, kPortal, kPath, kSettings, "ReadOne", g_variant_new("(ss)", kNamespace, kKey),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_read, GINT_TO_POINTER(1));
}

}  // namespace

void follow_color_scheme() { g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr); }

}  // namespace tessik::shell
