// What a frameless window needs from the shell: the window commands of the page, the
// close request that the page may guard, moving from its drag region, and resize edges.
#include <cstdio>

#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

using nlohmann::json;

// How close to the border a press starts a resize, in logical pixels: about what
// desktop windows give their borders, so a press meant for the edge does not land on
// the page and select text there.
constexpr double kEdgeBand = 8;
// How long a close request waits for the page to take it before the window closes.
constexpr guint kCloseDeliveryMs = 3000;
// How long a close request waits for a page that stopped catching up on the keys typed
// before it; each key the page takes starts the wait anew.
constexpr guint kKeysCatchUpMs = 2000;
// The script world, of every frame, in which the shell watches what reaches the page;
// pages cannot see it.
constexpr const char* kShellWorld = "tessik-shell";
constexpr const char* kKeySeen = "tessikKeySeen";
constexpr std::string_view kCloseRequested = "close-requested";
constexpr std::string_view kWindowState = "window-state";

Window& calling_window(App& app, const Invocation& call) {
  Window* window = app.impl().window(call.window);
  if (!window || !window->widget) throw std::runtime_error("window not found: " + call.window);
  return *window;
}

bool has_state(const Window& w, GdkWindowState flag) { return (w.state & flag) != 0; }

// Whether the window manager lists `state` in the window's _NET_WM_STATE. GDK tracks
// only some of these states (not "above"); elsewhere than on X11 the answer is no.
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

void start_dragging(Window& w) {
  if (!primary_button_held(w.widget)) return;
  Window::Press press = w.last_press;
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

using WindowAction = std::function<json(Window&, const Invocation&)>;

// A command on the calling window whose answer is known at once.
CommandHandler on_window(WindowAction action) {
  return guarded([action = std::move(action)](App& app, const Invocation& call, Reply& reply) {
    reply.resolve(action(calling_window(app, call), call));
  });
}

json size_of(Window& w, bool outer) {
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

// Where the window is on the screen, in physical pixels: its frame (the window manager's
// border included), or the client area inside it.
json position_of(Window& w, bool outer) {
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

gboolean close_delivery_timed_out(gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->close_timer = 0;
  destroy_window(*w);
  return G_SOURCE_REMOVE;
}

struct CloseDelivery {
  App::Impl* impl;
  std::string label;
};

// The page ran the close-requested dispatch: it is alive and in charge of the close,
// also of any further request, which it may keep from asking the user twice.
void close_delivered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<CloseDelivery> delivery(static_cast<CloseDelivery*>(data));
  GErrorOut error;
  adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  Window* w = delivery->impl->window(delivery->label);
  if (!w) return;
  if (w->close_timer) {
    g_source_remove(w->close_timer);
    w->close_timer = 0;
  }
  w->close_pending = false;
  if (error) destroy_window(*w);  // the page could not take the request
}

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

// The window manager gives an undecorated window no borders to resize it by: the
// band along the view's border does it. These handlers run before the web view's own.
gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  const auto edge = edge_at(*w, event->x, event->y);
  const GdkWindowEdge now = edge ? *edge : GdkWindowEdge(-1);
  if (now != w->pointer_edge) {
    w->pointer_edge = now;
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
  w->last_press = {event->button, event->x_root, event->y_root, event->time};
  return FALSE;
}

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

// The window manager's close (a title bar it draws, a key, a panel) asks like the page's.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  request_close(*static_cast<Window*>(data));
  return TRUE;
}

gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer data) noexcept {
  ++static_cast<Window*>(data)->keys_pressed;
  return FALSE;
}

void ask_page_to_close(Window& w);

void stop_waiting_for_keys(Window& w) {
  if (w.keys_timer) g_source_remove(w.keys_timer);
  w.keys_timer = 0;
  w.close_waits_for_keys = false;
}

// A page that takes no key for this long will not take the rest: close without them,
// and count them as seen so the next close does not wait for them.
gboolean keys_catch_up_timed_out(gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->keys_timer = 0;
  w->keys_seen = w->keys_pressed;
  stop_waiting_for_keys(*w);
  ask_page_to_close(*w);
  return G_SOURCE_REMOVE;
}

void wait_for_keys(Window& w) {
  if (w.keys_timer) g_source_remove(w.keys_timer);
  w.close_waits_for_keys = true;
  w.keys_timer = g_timeout_add(kKeysCatchUpMs, keys_catch_up_timed_out, &w);
}

void on_key_seen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  ++w->keys_seen;
  if (!w->close_waits_for_keys) return;
  if (w->keys_seen < w->keys_pressed) {
    wait_for_keys(*w);
  } else {
    stop_waiting_for_keys(*w);
    ask_page_to_close(*w);
  }
}

// Every frame tells the shell of each key press it takes, in a world of the shell's own.
void watch_keys_seen(Window& w) {
  static constexpr const char* kSource = R"js(addEventListener('keydown', (event) => {
  if (event.isTrusted) webkit.messageHandlers.tessikKeySeen.postMessage('');
}, true);)js";
  const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script{
      webkit_user_script_new_for_world(kSource, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kShellWorld, nullptr, nullptr),
      webkit_user_script_unref};
  webkit_user_content_manager_add_script(w.content.get(), script.get());
  g_signal_connect(w.content.get(), "script-message-received::tessikKeySeen", G_CALLBACK(on_key_seen), &w);
  webkit_user_content_manager_register_script_message_handler_in_world(w.content.get(), kKeySeen, kShellWorld);
  g_signal_connect(w.view, "key-press-event", G_CALLBACK(on_key_press), &w);
}

void ask_page_to_close(Window& w) {
  if (!w.widget) return;
  if (w.page_gone || !w.view || !has_listeners(w, kCloseRequested)) {
    destroy_window(w);
    return;
  }
  w.close_pending = true;
  const std::string script = dispatch_script(kCloseRequested, "null");
  webkit_web_view_evaluate_javascript(w.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, close_delivered, new CloseDelivery{w.owner, w.label});
  w.close_timer = g_timeout_add(kCloseDeliveryMs, close_delivery_timed_out, &w);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->page_gone = true;
  w->listeners.clear();
  if (w->close_pending) {
    destroy_window(*w);
    return;
  }
  // The shell ends the process only on the user's Terminate. Either way the window would
  // be left blank: the app's page comes back in a new process. A process that ends by
  // itself before the page it was given even started would only end again.
  const bool terminated = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  if (terminated || !w->restart) restart_page(*w, terminated ? PageRestart::Unresponsive : PageRestart::Crashed);
}

}  // namespace

void stop_close_timers(Window& window) {
  if (window.close_timer) g_source_remove(window.close_timer);
  window.close_timer = 0;
  stop_waiting_for_keys(window);
}

void destroy_window(Window& window) {
  stop_close_timers(window);
  if (window.widget) gtk_widget_destroy(window.widget);
}

void request_close(Window& w) {
  if (!w.widget || w.close_waits_for_keys) return;
  // Asked twice before the page took the first request: close.
  if (w.close_pending) {
    destroy_window(w);
    return;
  }
  // What was typed before the close belongs to what the page saves at the close.
  if (!w.page_gone && w.keys_seen < w.keys_pressed) {
    wait_for_keys(w);
    return;
  }
  ask_page_to_close(w);
}

void connect_window_services(Window& w) {
  gtk_widget_add_events(GTK_WIDGET(w.view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(w.view, "motion-notify-event", G_CALLBACK(on_motion), &w);
  g_signal_connect(w.view, "button-press-event", G_CALLBACK(on_press), &w);
  g_signal_connect(w.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &w);
  g_signal_connect(w.widget, "window-state-event", G_CALLBACK(on_window_state), &w);
  g_signal_connect(w.widget, "delete-event", G_CALLBACK(on_delete), &w);
  watch_keys_seen(w);
}

Plugin window_plugin() {
  Plugin p{"window", {}};
  auto& c = p.commands;
  c["minimize"] = on_window([](Window& w, const Invocation&) {
    gtk_window_iconify(GTK_WINDOW(w.widget));
    return json();
  });
  c["toggle_maximize"] = on_window([](Window& w, const Invocation&) {
    toggle_maximize(w);
    return json();
  });
  // The drag region's double click; a window that cannot be resized stays as it is.
  c["internal_toggle_maximize"] = on_window([](Window& w, const Invocation&) {
    if (w.resizable) toggle_maximize(w);
    return json();
  });
  c["close"] = on_window([](Window& w, const Invocation&) {
    request_close(w);
    return json();
  });
  c["destroy"] = on_window([](Window& w, const Invocation&) {
    destroy_window(w);
    return json();
  });
  c["set_fullscreen"] = on_window([](Window& w, const Invocation& call) {
    const auto it = call.args.find("value");
    if (it == call.args.end() || !it->is_boolean()) {
      throw std::invalid_argument("invalid args for command " + call.command + ": `value` must be a boolean");
    }
    if (it->get<bool>()) {
      gtk_window_fullscreen(GTK_WINDOW(w.widget));
    } else {
      gtk_window_unfullscreen(GTK_WINDOW(w.widget));
    }
    return json();
  });
  c["start_dragging"] = on_window([](Window& w, const Invocation&) {
    start_dragging(w);
    return json();
  });
  c["is_fullscreen"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN)); });
  c["is_maximized"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_MAXIMIZED)); });
  c["is_minimized"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_ICONIFIED)); });
  c["is_focused"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_FOCUSED)); });
  c["is_visible"] =
      on_window([](Window& w, const Invocation&) { return json(gtk_widget_get_visible(w.widget) != FALSE); });
  c["is_decorated"] = on_window(
      [](Window& w, const Invocation&) { return json(gtk_window_get_decorated(GTK_WINDOW(w.widget)) != FALSE); });
  c["is_resizable"] = on_window([](Window& w, const Invocation&) { return json(w.resizable); });
  // GTK keeps no flag of its own for these two: a window the user cannot resize cannot be
  // maximised, and an ordinary window with a taskbar entry to come back from can be minimised.
  c["is_maximizable"] = on_window([](Window& w, const Invocation&) { return json(w.resizable); });
  c["is_minimizable"] = on_window([](Window& w, const Invocation&) {
    GtkWindow* window = GTK_WINDOW(w.widget);
    return json(gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_NORMAL &&
                !gtk_window_get_skip_taskbar_hint(window));
  });
  c["is_closable"] = on_window(
      [](Window& w, const Invocation&) { return json(gtk_window_get_deletable(GTK_WINDOW(w.widget)) != FALSE); });
  c["is_enabled"] =
      on_window([](Window& w, const Invocation&) { return json(gtk_widget_is_sensitive(w.widget) != FALSE); });
  c["is_always_on_top"] =
      on_window([](Window& w, const Invocation&) { return json(window_manager_says(w, "_NET_WM_STATE_ABOVE")); });
  c["title"] = on_window([](Window& w, const Invocation&) { return json(gtk_window_get_title(GTK_WINDOW(w.widget))); });
  c["scale_factor"] =
      on_window([](Window& w, const Invocation&) { return json(gtk_widget_get_scale_factor(w.widget)); });
  c["inner_size"] = on_window([](Window& w, const Invocation&) { return size_of(w, false); });
  c["outer_size"] = on_window([](Window& w, const Invocation&) { return size_of(w, true); });
  c["inner_position"] = on_window([](Window& w, const Invocation&) { return position_of(w, false); });
  c["outer_position"] = on_window([](Window& w, const Invocation&) { return position_of(w, true); });
  c["get_all_windows"] = guarded([](App& app, const Invocation&, Reply& reply) {
    json labels = json::array();
    for (const auto& w : app.impl().windows) labels.push_back(w->label);
    reply.resolve(labels);
  });
  return p;
}

}  // namespace tessik::shell
