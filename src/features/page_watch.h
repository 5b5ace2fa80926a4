// Whether the process of a window's page answers. A browser run's page shares that
// process, so a page that never yields stops the app's page with it: the host's own
// banner then offers to wait or to terminate the process, after which the app's page
// comes back in a new one and hears why (also after a crash). The process is pinged
// once a second and watched through WebKit's own verdict (core/hang_watch.h says when
// it counts as busy).
#pragma once

#include <memory>

#include "core/hang_watch.h"
#include "features/stuck_banner.h"

namespace tessik::features {

class PageWatch : public std::enable_shared_from_this<PageWatch> {
 public:
  PageWatch(shell::WindowHandle window, std::shared_ptr<HostLook> look);
  ~PageWatch();
  PageWatch(const PageWatch&) = delete;
  PageWatch& operator=(const PageWatch&) = delete;

  // While the page waits for the user to answer one of its dialogs, its process cannot
  // answer pings, and is not stuck.
  void hold(bool held);

 private:
  struct Ping {
    std::weak_ptr<PageWatch> watch;
    std::uint64_t id;
  };

  void update_banner();
  void wait();
  void terminate();
  void restart(std::string_view reason);

  static void ping_answered(GObject* view, GAsyncResult* result, gpointer data) noexcept;
  static gboolean on_tick(gpointer data) noexcept;
  static void on_responsive_changed(GObject*, GParamSpec*, gpointer data) noexcept;
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data) noexcept;

  shell::WindowHandle window_;
  StuckBanner banner_;
  core::HangWatch hang_;
  guint timer_ = 0;
};

}  // namespace tessik::features
