// alert, confirm and prompt of the pages in a window. The app's own page shows dialogs
// of its own and gets none from the host (its page bridge answers them). A browser
// run's page gets the host's dialog, drawn by GTK in the page's look over the whole
// view, since the page's process waits for the answer and draws nothing meanwhile. A
// page that opens them in a loop would hold the window for good: from its third dialog
// on, the dialog offers to stop the page's dialogs, and later ones are then answered at
// once as cancelled, until a page starts anew.
//
// WebKit does not say which frame a dialog comes from: "this page" is every browser
// run's page, and a new document in any of them starts the count again.
#pragma once

#include <functional>
#include <memory>

#include "features/page_look.h"
#include "shell/window_feature.h"

namespace tessik::features {

class ScriptDialogs {
 public:
  // The dialog that first offers to stop the page's dialogs.
  static constexpr int kOfferStopFrom = 3;

  // `waiting` hears when the page starts and stops waiting for an answer.
  ScriptDialogs(shell::WindowHandle window, std::shared_ptr<HostLook> look, std::function<void(bool)> waiting);
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

 private:
  enum class Answer { Ok, Cancel, Stop };

  bool take(WebKitScriptDialog* dialog);
  void show(WebKitScriptDialog* dialog);
  void answer(Answer answer);
  void page_started();
  GtkWidget* add_button(GtkWidget* row, const std::string& label, Answer answer, const char* style_class);

  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept;
  static void on_page_started(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) noexcept;
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept;
  static void on_clicked(GtkButton* button, gpointer data) noexcept;
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept;
#ifdef TESSIK_AUTOMATION
  static void on_placed(GtkWidget*, GdkRectangle*, gpointer data) noexcept;
  void report() const;
#endif

  shell::WindowHandle window_;
  std::shared_ptr<HostLook> look_;
  std::function<void(bool)> waiting_;
  WebKitUserContentManager* content_;
  // Dialogs shown since the page started, and whether the user stopped the rest.
  int shown_ = 0;
  bool stopped_ = false;
  // The dialog that waits for its answer, and its widgets over the view.
  WebKitScriptDialog* open_ = nullptr;
  GtkWidget* veil_ = nullptr;
  GtkWidget* title_ = nullptr;
  GtkWidget* message_ = nullptr;
  GtkWidget* entry_ = nullptr;
  std::map<GtkWidget*, Answer> buttons_;
};

}  // namespace tessik::features
