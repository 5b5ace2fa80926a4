// A frameless window is moved and resized by the pointer: from the page's drag region,
// and by a band along the view's border, since the window manager gives an undecorated
// window no borders to resize it by.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

// How close to the border a press starts a resize, in logical pixels: about what
// desktop windows give their borders, so a press meant for the edge does not land on
// the page and select text there.
constexpr double kEdgeBand = 8;

// Where the pointer is, which edge it would resize; none inside.
std::optional<GdkWindowEdge> edge_at(const Window& w, double x, double y) {
  if (!w.resizable || has_state(w, GDK_WINDOW_STATE_MAXIMIZED) || has_state(w, GDK_WINDOW_STATE_FULLSCREEN) ||
      has_state(w, GDK_WINDOW_STATE_TILED)) {
    return std::nullopt;
  }
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(w.view));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(w.view));
  const bool left = x < kEdgeBand, right = x >= width - kEdgeBand;
  const bool top = y < kEdgeBand, bottom = y >= height - kEdgeBand;
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH:
      return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return "ne-resize";
    case GDK_WINDOW_EDGE_WEST:
      return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
      return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH:
      return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return "se-resize";
  }
  return "default";
}

// These handlers run before the web view's own.
gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  const auto edge = edge_at(*w, event->x, event->y);
  const GdkWindowEdge now = edge ? *edge : GdkWindowEdge(-1);
  if (now != w->drag.pointer_edge) {
    w->drag.pointer_edge = now;
    GdkWindow* gdk_window = gtk_widget_get_window(view);
    if (edge) {
      auto cursor = adopt(gdk_cursor_new_from_name(gtk_widget_get_display(view), cursor_name(*edge)));
      gdk_window_set_cursor(gdk_window, cursor.get());
    } else {
      gdk_window_set_cursor(gdk_window, nullptr);
    }
  }
  return edge ? TRUE : FALSE;  // the page does not see moves over the band
}

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    if (const auto edge = edge_at(*w, event->x, event->y)) {
      gtk_window_begin_resize_drag(GTK_WINDOW(w->widget), *edge, static_cast<gint>(event->button),
                                   static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
      return TRUE;
    }
  }
  w->drag.last_press = {event->button, event->x_root, event->y_root, event->time};
  return FALSE;
}

// The press that asked for the drag reaches us only after the page has seen it; a
// quick click is over by then. Starting a move without the button held would make the
// window manager wait for a release that has already happened, and swallow the next
// click (the second half of a double click on the drag region).
bool primary_button_held(GtkWidget* widget) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  GdkDevice* pointer = gdk_seat_get_pointer(seat);
  GdkModifierType mask = GdkModifierType(0);
  gdk_window_get_device_position(gdk_screen_get_root_window(gtk_widget_get_screen(widget)), pointer, nullptr, nullptr,
                                 &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

}  // namespace

void connect_window_drag(Window& w) {
  gtk_widget_add_events(GTK_WIDGET(w.view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(w.view, "motion-notify-event", G_CALLBACK(on_motion), &w);
  g_signal_connect(w.view, "button-press-event", G_CALLBACK(on_press), &w);
}

void start_dragging(Window& w) {
  if (!primary_button_held(w.widget)) return;
  DragState::Press press = w.drag.last_press;
  if (press.button == 0) {
    // No press seen on the view: start from where the pointer is.
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w.widget));
    gint x = 0, y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    press = {GDK_BUTTON_PRIMARY, double(x), double(y), GDK_CURRENT_TIME};
  }
  gtk_window_begin_move_drag(GTK_WINDOW(w.widget), static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                             static_cast<gint>(press.y_root), press.time);
}

}  // namespace tessik::shell
