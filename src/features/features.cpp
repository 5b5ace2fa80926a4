#include "features/features.h"

#include "features/page_watch.h"
#include "features/script_dialogs.h"

namespace tessik::features {
namespace {

// A window's features. The page's process cannot answer the watch's pings while the
// page waits for a dialog's answer: the dialogs hold the watch meanwhile.
struct WindowFeatures final : shell::WindowFeature {
  WindowFeatures(shell::WindowHandle window, const std::shared_ptr<HostLook>& look)
      : watch(std::make_shared<PageWatch>(window, look)),
        dialogs(window, look, [watch = watch.get()](bool waiting) { watch->hold(waiting); }) {}

  std::shared_ptr<PageWatch> watch;
  ScriptDialogs dialogs;
};

}  // namespace

void add_features(shell::Builder& builder) {
  auto look = std::make_shared<HostLook>();
  add_look_commands(builder, look);
  builder.window_feature([look](shell::WindowHandle window) -> std::shared_ptr<shell::WindowFeature> {
    return std::make_shared<WindowFeatures>(window, look);
  });
}

}  // namespace tessik::features
