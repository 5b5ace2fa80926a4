// The process is pinged once a second and watched through WebKit's own verdict (see
// core/hang_watch.h for when it counts as busy).
#include "features/page_watch.h"

#include <memory>
#include <vector>

#include "core/hang_watch.h"
#include "features/stuck_banner.h"

namespace tessik::features {
namespace {

constexpr guint kTickMs = 1000;

class PageWatch;

// What every window's banner shares: the look the page last sent, one style sheet for
// the screen, and the watches that show it.
struct Banners {
  BannerLook look;
  shell::GObjectPtr<GtkCssProvider> style;
  std::vector<PageWatch*> watches;
};

class PageWatch final : public shell::WindowFeature, public std::enable_shared_from_this<PageWatch> {
 public:
  PageWatch(shell::WindowHandle window, std::shared_ptr<Banners> banners)
      : window_(window),
        banners_(std::move(banners)),
        banner_(
            window, [this] { wait(); }, [this] { terminate(); }) {
    banners_->watches.push_back(this);
    apply_look();
    g_signal_connect(window_.view(), "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), this);
    g_signal_connect(window_.view(), "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    timer_ = g_timeout_add(kTickMs, on_tick, this);
  }

  ~PageWatch() override {
    g_source_remove(timer_);
    g_signal_handlers_disconnect_by_data(window_.view(), this);
    std::erase(banners_->watches, this);
  }

  void apply_look() {
    if (!banners_->style) {
      banners_->style = shell::adopt(gtk_css_provider_new());
      gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_.toplevel()),
                                                GTK_STYLE_PROVIDER(banners_->style.get()),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    banner_.apply(banners_->look, banners_->style.get());
  }

 private:
  struct Ping {
    std::weak_ptr<PageWatch> watch;
    std::uint64_t id;
  };

  void update_banner() { banner_.show(hang_.banner_shown()); }

  void wait() {
    hang_.wait();
    update_banner();
  }

  // The page comes back once the process is gone (see the termination handler).
  void terminate() { webkit_web_view_terminate_web_process(window_.view()); }

  void restart(std::string_view reason) {
    hang_.restart();
    update_banner();
    window_.reload_page(reason);
  }

  // Any end of the evaluation counts as an answer: the process ran it, or it is gone
  // (and the termination is handled on its own).
  static void ping_answered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
    std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
    shell::GErrorOut error;
    shell::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    if (const auto watch = ping->watch.lock()) {
      watch->hang_.answered(ping->id);
      watch->update_banner();
    }
  }

  static gboolean on_tick(gpointer data) noexcept {
    auto* watch = static_cast<PageWatch*>(data);
    if (const auto id = watch->hang_.tick()) {
      // An empty script in a world of its own: nothing of the page runs or changes.
      webkit_web_view_evaluate_javascript(watch->window_.view(), "0", 1, "tessik-ping", nullptr, nullptr, ping_answered,
                                          new Ping{watch->weak_from_this(), *id});
    }
    watch->update_banner();
    return G_SOURCE_CONTINUE;
  }

  static void on_responsive_changed(GObject*, GParamSpec*, gpointer data) noexcept {
    auto* watch = static_cast<PageWatch*>(data);
    watch->hang_.webkit_says(webkit_web_view_get_is_web_process_responsive(watch->window_.view()));
    watch->update_banner();
  }

  // The shell ends the process only on the user's Terminate. Either way the window
  // would be left blank: the app's page comes back in a new process. A process that
  // ends by itself before the page it was given even started would only end again.
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data) noexcept {
    auto* watch = static_cast<PageWatch*>(data);
    const bool terminated = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API;
    if (terminated || !watch->window_.reload_pending()) watch->restart(terminated ? "unresponsive" : "crashed");
  }

  shell::WindowHandle window_;
  std::shared_ptr<Banners> banners_;
  StuckBanner banner_;
  core::HangWatch hang_;
  guint timer_ = 0;
};

}  // namespace

void add_page_watch(shell::Builder& builder) {
  auto banners = std::make_shared<Banners>();
  builder.command(std::string(kStuckBannerCommand),
                  shell::guarded([banners](shell::App&, const shell::Invocation& call, shell::Reply& reply) {
                    banners->look = banner_look_of(call);
                    for (PageWatch* watch : banners->watches) watch->apply_look();
                    reply.resolve();
                  }));
  builder.window_feature([banners](shell::WindowHandle window) -> std::shared_ptr<shell::WindowFeature> {
    return std::make_shared<PageWatch>(window, banners);
  });
}

}  // namespace tessik::features
