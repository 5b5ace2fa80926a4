#include "features/page_watch.h"

namespace tessik::features {
namespace {

constexpr guint kTickMs = 1000;

}  // namespace

PageWatch::PageWatch(shell::WindowHandle window, std::shared_ptr<HostLook> look)
    : window_(window),
      banner_(
          window, std::move(look), [this] { wait(); }, [this] { terminate(); }) {
  g_signal_connect(window_.view(), "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), this);
  g_signal_connect(window_.view(), "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  timer_ = g_timeout_add(kTickMs, on_tick, this);
}

PageWatch::~PageWatch() {
  g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(window_.view(), this);
}

void PageWatch::hold(bool held) {
  hang_.hold(held);
  update_banner();
}

void PageWatch::update_banner() { banner_.show(hang_.banner_shown()); }

void PageWatch::wait() {
  hang_.wait();
  update_banner();
}

// The page comes back once the process is gone (see the termination handler).
void PageWatch::terminate() { webkit_web_view_terminate_web_process(window_.view()); }

void PageWatch::restart(std::string_view reason) {
  hang_.restart();
  update_banner();
  window_.reload_page(reason);
}

// Any end of the evaluation counts as an answer: the process ran it, or it is gone (and
// the termination is handled on its own).
void PageWatch::ping_answered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
  shell::GErrorOut error;
  shell::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  if (const auto watch = ping->watch.lock()) {
    watch->hang_.answered(ping->id);
    watch->update_banner();
  }
}

gboolean PageWatch::on_tick(gpointer data) noexcept {
  auto* watch = static_cast<PageWatch*>(data);
  if (const auto id = watch->hang_.tick()) {
    // An empty script in a world of its own: nothing of the page runs or changes.
    webkit_web_view_evaluate_javascript(watch->window_.view(), "0", 1, "tessik-ping", nullptr, nullptr, ping_answered,
                                        new Ping{watch->weak_from_this(), *id});
  }
  watch->update_banner();
  return G_SOURCE_CONTINUE;
}

void PageWatch::on_responsive_changed(GObject*, GParamSpec*, gpointer data) noexcept {
  auto* watch = static_cast<PageWatch*>(data);
  watch->hang_.webkit_says(webkit_web_view_get_is_web_process_responsive(watch->window_.view()));
  watch->update_banner();
}

// The shell ends the process only on the user's Terminate. Either way the window would
// be left blank: the app's page comes back in a new process. A process that ends by
// itself before the page it was given even started would only end again.
void PageWatch::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer data) noexcept {
  auto* watch = static_cast<PageWatch*>(data);
  const bool terminated = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
  if (terminated || !watch->window_.reload_pending()) watch->restart(terminated ? "unresponsive" : "crashed");
}

}  // namespace tessik::features
