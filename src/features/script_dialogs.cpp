#include "features/script_dialogs.h"

#include "shell/window_feature.h"

namespace tessik::features {
namespace {

// alert, confirm and prompt would open the web view's own dialogs: the page has its own.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) noexcept {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:
      break;
  }
  return TRUE;
}

class ScriptDialogs final : public shell::WindowFeature {
 public:
  explicit ScriptDialogs(shell::WindowHandle window) : view_(window.view()) {
    g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  }
  ~ScriptDialogs() override { g_signal_handlers_disconnect_by_data(view_, this); }

 private:
  WebKitWebView* view_;
};

}  // namespace

void add_script_dialogs(shell::Builder& builder) {
  builder.window_feature([](shell::WindowHandle window) -> std::shared_ptr<shell::WindowFeature> {
    return std::make_shared<ScriptDialogs>(window);
  });
}

}  // namespace tessik::features
