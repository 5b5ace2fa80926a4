// The frameless window and its web view.
#include <cstdio>

#include "core/navigation.h"
#include "shell/shell_internal.h"
#include "shell/window_icon.h"

namespace tessik::shell {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) noexcept {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // WebKit asks here for every frame and cannot say which frame navigates, so this
      // admits what a frame may show; `on_load_changed` keeps the top frame on the app.
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && core::frame_may_load(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);  // the app has one window
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Here WebKit does say whether the top frame would show the response.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
          !(uri && core::top_frame_may_load(uri))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// The top frame leaves the app's origin only if something navigates it away: stop such
// a load before it commits, so the app's page stays.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  // The page loaded again after a restart has been told why: a later load is an ordinary one.
  if (event == WEBKIT_LOAD_COMMITTED && window->restarted) {
    window->restarted.reset();
    install_bridge(*window);
  }
  if (event != WEBKIT_LOAD_STARTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && !core::top_frame_may_load(uri)) {
    webkit_web_view_stop_loading(view);
    return;
  }
  // A new document has no listeners yet, and no key presses to catch up on.
  forget_listeners(*window);
  window->close.keys_seen = window->close.keys_pressed;
}

// WebKit would show an error page of its own, under the address that failed: the
// app's page stays instead.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) noexcept { return TRUE; }

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) noexcept {
  return nullptr;  // no new windows
}

// Keeps the text commands of an editable field's menu and nothing else.
void keep_editing_items(WebKitContextMenu* menu) {
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* item = g_list_last(items); item;) {
    GList* previous = item->prev;
    switch (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data))) {
      case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        break;
      default:
        webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(item->data));
    }
    item = previous;
  }
}

// WebKit's own menu is a browser's (Back, Reload, Open Link, Inspect): the page draws
// the app's menus. A text field keeps the editing commands users expect there.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer) noexcept {
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  keep_editing_items(menu);
  return webkit_context_menu_get_n_items(menu) == 0;
}

// An automation session's end, or window.close() from the page, closes the window.
void on_view_close(WebKitWebView*, gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  if (window->widget) gtk_widget_destroy(window->widget);
}

void on_destroy(GtkWidget*, gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  App::Impl& impl = *window->owner;
  window->features.clear();
  if (window->view) g_signal_handlers_disconnect_by_data(window->view, window);
  stop_close_timers(*window);
  window->widget = nullptr;
  window->view = nullptr;
  std::erase_if(impl.windows, [&](const auto& w) { return w.get() == window; });
  if (impl.windows.empty()) {
    try {
      if (impl.on_event) impl.on_event(*impl.app, RunEvent::ExitRequested);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tessik: %s\n", e.what());
    }
    gtk_main_quit();
  }
}

void paint_background(GtkWidget* widget, core::Rgba c) {
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", c.r, c.g, c.b, c.a / 255.0);
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The page's process ended: its listeners went with it, and a close it was asked to
// take cannot wait for it.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->page_gone = true;
  forget_listeners(*w);
  if (w->close.pending) destroy_window(*w);
}

// A file or address dropped where no page takes it would be opened by the web view in
// place of the app. With native drops off, a drop stays an ordinary event of the page
// it falls on: that page sees it, and WebKit opens nothing. The script runs in every
// frame, a browser run's page included, in a world of its own that pages cannot see.
void keep_drops_in_pages(WebKitUserContentManager* content) {
  static constexpr const char* kSource = R"js((() => {
  const carriesItems = (event) => {
    const types = event.dataTransfer ? Array.from(event.dataTransfer.types) : [];
    return types.includes('Files') || types.includes('text/uri-list');
  };
  // WebKit takes a drag as accepted by the page when the last of these was cancelled.
  for (const type of ['dragenter', 'dragover', 'drop']) {
    addEventListener(type, (event) => { if (carriesItems(event)) event.preventDefault(); });
  }
})();)js";
  const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script{
      webkit_user_script_new_for_world(kSource, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, "tessik-drops", nullptr, nullptr),
      webkit_user_script_unref};
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

std::optional<std::string> create_window(App::Impl& impl, const core::WindowConfig& config) {
  if (impl.window(config.label)) return "a window labelled " + config.label + " exists already";
  if (config.drag_drop_enabled)
    return "window " + config.label + " asks for native file drops, which the shell does not handle";
  auto window = std::make_unique<Window>();
  window->owner = &impl;
  window->label = config.label;
  window->url = config.url;
  window->content = adopt(webkit_user_content_manager_new());
  connect_page_bridge(*window);
  keep_drops_in_pages(window->content.get());

  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  if (impl.cpu_rendering) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
#ifdef TESSIK_AUTOMATION
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
#endif

  auto view = adopt(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", impl.web_context.get(), "user-content-manager", window->content.get(),
      "settings", settings.get(), "is-controlled-by-automation", impl.options.automation ? TRUE : FALSE, nullptr)));
  if (!view) return "cannot create the web view of window " + config.label;
  const GdkRGBA background{config.background.r / 255.0, config.background.g / 255.0, config.background.b / 255.0,
                           config.background.a / 255.0};
  webkit_web_view_set_background_color(view.get(), &background);
  window->view = view.get();
#ifdef TESSIK_AUTOMATION
  start_window_seams(view.get(), impl.options);
#endif
  Window* raw = window.get();
  g_signal_connect(view.get(), "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(view.get(), "load-changed", G_CALLBACK(on_load_changed), raw);
  g_signal_connect(view.get(), "load-failed", G_CALLBACK(on_load_failed), raw);
  g_signal_connect(view.get(), "create", G_CALLBACK(on_create), raw);
  g_signal_connect(view.get(), "context-menu", G_CALLBACK(on_context_menu), raw);
  g_signal_connect(view.get(), "close", G_CALLBACK(on_view_close), raw);
  g_signal_connect(view.get(), "web-process-terminated", G_CALLBACK(on_web_process_terminated), raw);
  impl.windows.push_back(std::move(window));
  // The page's process takes a few hundred milliseconds to start: it starts now, and
  // the window is built meanwhile.
  if (impl.start_theme) forget_start_theme();
  webkit_web_view_load_uri(raw->view, app_url(raw->url).c_str());
  if (impl.start_theme) {
    read_desktop_theme();
    impl.start_theme = false;
  }

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(widget);
  gtk_window_set_title(gtk_window, config.title.c_str());
  gtk_window_set_default_size(gtk_window, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(gtk_window, config.decorations);
  gtk_window_set_resizable(gtk_window, config.resizable);
  if (auto icon = icon_pixbuf(impl.context.default_window_icon)) gtk_window_set_icon(gtk_window, icon.get());
  paint_background(widget, config.background);
  // The overlay holds the view, and over it whatever widgets the features put there. The
  // window holds the overlay.
  raw->overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(raw->overlay), GTK_WIDGET(raw->view));
  gtk_container_add(GTK_CONTAINER(widget), raw->overlay);

  raw->widget = widget;
  raw->resizable = config.resizable;
  track_window_state(*raw);
  connect_window_drag(*raw);
  connect_close_request(*raw);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw);
  for (const WindowFeatureFactory& make : impl.window_features) raw->features.push_back(make(WindowHandle(*raw)));
  gtk_widget_show_all(widget);
  gtk_widget_grab_focus(GTK_WIDGET(raw->view));
  return std::nullopt;
}

}  // namespace tessik::shell
