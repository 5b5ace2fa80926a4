// Closing the window. The page may guard the close (unsaved work): when it listens to
// close-requested it is asked, and it destroys the window itself once it agrees. What
// was typed before the close belongs to what the page saves then, so the request first
// waits until the page has taken every key typed before it.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

// How long a close request waits for the page to take it before the window closes.
constexpr guint kCloseDeliveryMs = 3000;
// How long a close request waits for a page that stopped catching up on the keys typed
// before it; each key the page takes starts the wait anew.
constexpr guint kKeysCatchUpMs = 2000;
constexpr const char* kKeySeen = "tessikKeySeen";
constexpr std::string_view kCloseRequested = "close-requested";

gboolean close_delivery_timed_out(gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->close.timer = 0;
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
  if (w->close.timer) {
    g_source_remove(w->close.timer);
    w->close.timer = 0;
  }
  w->close.pending = false;
  if (error) destroy_window(*w);  // the page could not take the request
}

void ask_page_to_close(Window& w) {
  if (!w.widget) return;
  if (w.page_gone || !w.view || !has_listeners(w, kCloseRequested)) {
    destroy_window(w);
    return;
  }
  w.close.pending = true;
  const std::string script = dispatch_script(kCloseRequested, "null");
  webkit_web_view_evaluate_javascript(w.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, close_delivered, new CloseDelivery{w.owner, w.label});
  w.close.timer = g_timeout_add(kCloseDeliveryMs, close_delivery_timed_out, &w);
}

// The window manager's close (a title bar it draws, a key, a panel) asks like the page's.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  request_close(*static_cast<Window*>(data));
  return TRUE;
}

gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer data) noexcept {
  ++static_cast<Window*>(data)->close.keys_pressed;
  return FALSE;
}

void stop_waiting_for_keys(Window& w) {
  if (w.close.keys_timer) g_source_remove(w.close.keys_timer);
  w.close.keys_timer = 0;
  w.close.waits_for_keys = false;
}

// A page that takes no key for this long will not take the rest: close without them,
// and count them as seen so the next close does not wait for them.
gboolean keys_catch_up_timed_out(gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->close.keys_timer = 0;
  w->close.keys_seen = w->close.keys_pressed;
  stop_waiting_for_keys(*w);
  ask_page_to_close(*w);
  return G_SOURCE_REMOVE;
}

void wait_for_keys(Window& w) {
  if (w.close.keys_timer) g_source_remove(w.close.keys_timer);
  w.close.waits_for_keys = true;
  w.close.keys_timer = g_timeout_add(kKeysCatchUpMs, keys_catch_up_timed_out, &w);
}

void on_key_seen(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  ++w->close.keys_seen;
  if (!w->close.waits_for_keys) return;
  if (w->close.keys_seen < w->close.keys_pressed) {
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

}  // namespace

void connect_close_request(Window& w) {
  g_signal_connect(w.widget, "delete-event", G_CALLBACK(on_delete), &w);
  watch_keys_seen(w);
}

void stop_close_timers(Window& window) {
  if (window.close.timer) g_source_remove(window.close.timer);
  window.close.timer = 0;
  stop_waiting_for_keys(window);
}

void destroy_window(Window& window) {
  stop_close_timers(window);
  if (window.widget) gtk_widget_destroy(window.widget);
}

void request_close(Window& w) {
  if (!w.widget || w.close.waits_for_keys) return;
  // Asked twice before the page took the first request: close.
  if (w.close.pending) {
    destroy_window(w);
    return;
  }
  if (!w.page_gone && w.close.keys_seen < w.close.keys_pressed) {
    wait_for_keys(w);
    return;
  }
  ask_page_to_close(w);
}

}  // namespace tessik::shell
