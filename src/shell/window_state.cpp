// The window's state as the window manager says it (maximised, full screen, minimised,
// focused), which the page hears of whenever it changes, and its size and place.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

using nlohmann::json;

constexpr std::string_view kWindowState = "window-state";

// The page draws the window's buttons, so it hears when the window is maximised or
// full screen, whoever changed it.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->state = event->new_window_state;
  if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) {
    const json payload{{"maximized", has_state(*w, GDK_WINDOW_STATE_MAXIMIZED)},
                       {"fullscreen", has_state(*w, GDK_WINDOW_STATE_FULLSCREEN)}};
    w->owner->app->emit(kWindowState, payload.dump());
  }
  return FALSE;
}

}  // namespace

void track_window_state(Window& w) {
  g_signal_connect(w.widget, "window-state-event", G_CALLBACK(on_window_state), &w);
}

bool has_state(const Window& w, GdkWindowState flag) { return (w.state & flag) != 0; }

// GDK tracks only some of these states (not "above"); elsewhere than on X11 the answer
// is no.
bool window_manager_says(const Window& w, const char* state) {
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(gtk_widget_get_window(w.widget), gdk_atom_intern_static_string("_NET_WM_STATE"),
                        gdk_atom_intern_static_string("ATOM"), 0, 1024, FALSE, &type, &format, &length, &data)) {
    return false;
  }
  const GCharPtr owned{reinterpret_cast<gchar*>(data)};
  const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
  const GdkAtom wanted = gdk_atom_intern(state, FALSE);
  for (std::size_t i = 0; i < static_cast<std::size_t>(length) / sizeof(GdkAtom); ++i) {
    if (atoms[i] == wanted) return true;
  }
  return false;
}

void toggle_maximize(Window& w) {
  GtkWindow* window = GTK_WINDOW(w.widget);
  if (has_state(w, GDK_WINDOW_STATE_MAXIMIZED)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

json size_of(const Window& w, bool outer) {
  gint width = 0, height = 0;
  if (outer) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(w.widget), &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(GTK_WINDOW(w.widget), &width, &height);
  }
  const int scale = gtk_widget_get_scale_factor(w.widget);
  return {{"width", width * scale}, {"height", height * scale}};
}

json position_of(const Window& w, bool outer) {
  GdkWindow* gdk_window = gtk_widget_get_window(w.widget);
  gint x = 0, y = 0;
  if (outer) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    x = frame.x;
    y = frame.y;
  } else {
    gdk_window_get_origin(gdk_window, &x, &y);
  }
  const int scale = gtk_widget_get_scale_factor(w.widget);
  return {{"x", x * scale}, {"y", y * scale}};
}

}  // namespace tessik::shell
