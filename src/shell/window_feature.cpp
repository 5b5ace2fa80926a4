/*
 * Carries out a WindowHandle's requests on the Window it wraps, reading and writing that Window's
 * fields directly. reload_page clears page_gone, keeps the reason in restarted and sets up the
 * bridge again before loading the app's URL; reload_pending is true while restarted holds a
 * reason.
 */
#include "shell/window_feature.h"

#include "shell/shell_internal.h"

namespace tessik::shell {

App& WindowHandle::app() const { return *window_->owner->app; }

GtkWidget* WindowHandle::toplevel() const { return window_->widget; }

WebKitWebView* WindowHandle::view() const { return window_->view; }

void WindowHandle::add_overlay(GtkWidget* widget) const {
  gtk_overlay_add_overlay(GTK_OVERLAY(window_->overlay), widget);
}

void WindowHandle::reload_page(std::string_view reason) const {
  Window& w = *window_;
  w.page_gone = false;
  // Set before the load starts so that the bridge installed next, and any reload_pending check,
  // already see the reason.
  w.restarted = std::string(reason);
  install_bridge(w);
  webkit_web_view_load_uri(w.view, app_url(w.url).c_str());
}

bool WindowHandle::reload_pending() const { return window_->restarted.has_value(); }

}  // namespace tessik::shell
