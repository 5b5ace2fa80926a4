// Whether the process of the window's page answers: pinged once a second, and watched
// through WebKit's own verdict. A browser run's page shares that process, so a page that
// never yields stops the app's page with it; the host's banner then offers to wait or to
// terminate the process, after which the app's page comes back in a new one.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

constexpr guint kTickMs = 1000;

struct Ping {
  App::Impl* impl;
  std::string label;
  std::uint64_t id;
};

void update_banner(Window& w) { show_stuck_banner(w, w.hang.banner_shown()); }

// Any end of the evaluation counts as an answer: the process ran it, or it is gone (and
// the termination is handled on its own).
void ping_answered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
  GErrorOut error;
  adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  Window* w = ping->impl->window(ping->label);
  if (!w) return;
  w->hang.answered(ping->id);
  update_banner(*w);
}

gboolean on_tick(gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  if (const auto id = w->hang.tick(); id && w->view) {
    // An empty script in a world of its own: nothing of the page runs or changes.
    webkit_web_view_evaluate_javascript(w->view, "0", 1, "tessik-ping", nullptr, nullptr, ping_answered,
                                        new Ping{w->owner, w->label, *id});
  }
  update_banner(*w);
  return G_SOURCE_CONTINUE;
}

void on_responsive_changed(GObject*, GParamSpec*, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->hang.webkit_says(webkit_web_view_get_is_web_process_responsive(w->view));
  update_banner(*w);
}

}  // namespace

void watch_page_process(Window& w) {
  g_signal_connect(w.view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), &w);
  w.hang_timer = g_timeout_add(kTickMs, on_tick, &w);
}

void stop_watching_page_process(Window& w) {
  if (w.hang_timer) g_source_remove(w.hang_timer);
  w.hang_timer = 0;
}

void restart_page(Window& w, PageRestart reason) {
  w.hang.restart();
  update_banner(w);
  w.page_gone = false;
  w.restart = reason;
  install_bridge(w);
  webkit_web_view_load_uri(w.view, app_url(w.url).c_str());
}

}  // namespace tessik::shell
