// The page's window commands, "plugin:window|<command>": each acts on the calling window
// or tells of it.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

using nlohmann::json;

// Finds the window by the label the call carries; a label with no window, or a window whose widget
// is null, throws instead of handing a null widget to GTK.
Window& calling_window(App& app, const Invocation& call) {
  Window* window = app.impl().window(call.window);
  if (!window || !window->widget) throw std::runtime_error("window not found: " + call.window);
  return *window;
}

using WindowAction = std::function<json(Window&, const Invocation&)>;

// A command on the calling window whose answer is known at once.
CommandHandler on_window(WindowAction action) {
  // Each call looks the window up anew and resolves the reply with the action's JSON; actions with
  // nothing to report return json(), which is null.
  return guarded([action = std::move(action)](App& app, const Invocation& call, Reply& reply) {
    reply.resolve(action(calling_window(app, call), call));
  });
}

}  // namespace

// Builds the "window" plugin: a table from command name to handler, each acting on the window that
// sent the call.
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
  // Goes through request_close, so a page listening to close-requested can guard the close and
  // keys typed before it are waited for.
  c["close"] = on_window([](Window& w, const Invocation&) {
    request_close(w);
    return json();
  });
  // Closes at once: destroy_window stops the close timers and destroys the widget without asking
  // the page.
  c["destroy"] = on_window([](Window& w, const Invocation&) {
    destroy_window(w);
    return json();
  });
  c["set_fullscreen"] = on_window([](Window& w, const Invocation& call) {
    // The args must hold a boolean "value"; a missing key or {"value": "yes"} throws
    // invalid_argument naming the command.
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
    // Does nothing once the primary button is no longer held.
    start_dragging(w);
    return json();
  });
  // has_state reads w.state, the flags kept from the last window-state event, so these answers
  // come from that copy.
  c["is_fullscreen"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN)); });
  c["is_maximized"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_MAXIMIZED)); });
  c["is_minimized"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_ICONIFIED)); });
  c["is_focused"] =
      on_window([](Window& w, const Invocation&) { return json(has_state(w, GDK_WINDOW_STATE_FOCUSED)); });
  // The comparison with FALSE turns a gboolean into a real bool, so the page gets true or false
  // rather than 1 or 0.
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
  // Read from the window manager's _NET_WM_STATE list; anywhere other than X11 this is false.
  c["is_always_on_top"] =
      on_window([](Window& w, const Invocation&) { return json(window_manager_says(w, "_NET_WM_STATE_ABOVE")); });
  c["title"] = on_window([](Window& w, const Invocation&) { return json(gtk_window_get_title(GTK_WINDOW(w.widget))); });
  c["scale_factor"] =
      on_window([](Window& w, const Invocation&) { return json(gtk_widget_get_scale_factor(w.widget)); });
  // Logical sizes are multiplied by the scale factor, giving physical pixels: an 800x600 window at
  // scale 2 reports 1600x1200. The outer size uses the frame extents.
  c["inner_size"] = on_window([](Window& w, const Invocation&) { return size_of(w, false); });
  c["outer_size"] = on_window([](Window& w, const Invocation&) { return size_of(w, true); });
  c["inner_position"] = on_window([](Window& w, const Invocation&) { return position_of(w, false); });
  c["outer_position"] = on_window([](Window& w, const Invocation&) { return position_of(w, true); });
  // Needs no calling window, so it is wrapped by guarded directly; labels come in the order of
  // app.impl().windows.
  c["get_all_windows"] = guarded([](App& app, const Invocation&, Reply& reply) {
    json labels = json::array();
    for (const auto& w : app.impl().windows) labels.push_back(w->label);
    reply.resolve(labels);
  });
  return p;
}

}  // namespace tessik::shell
