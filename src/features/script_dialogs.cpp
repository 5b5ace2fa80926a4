/*
 * Takes over WebKit's script dialogs for one window's view and draws each as a GTK overlay, the
 * veil, over the view. The constructor hooks the view's script-dialog and load-changed signals,
 * and injects a script that posts a message whenever a frame directly below the top frame starts a
 * document. Both the load-changed signal and that message reset the count and the stop flag
 * through page_started. For each dialog, take either answers it at once, leaves it unanswered, or
 * has show ref it, build the widgets and call waiting_ with true. answer, reached from a button,
 * Escape or the destructor, writes the result into the dialog, tears the widgets down, closes and
 * unrefs the dialog, then calls waiting_ with false.
 */
#include "features/script_dialogs.h"

#ifdef TESSIK_AUTOMATION
#include "shell/test_seams.h"
#endif

namespace tessik::features {
namespace {

// The handler's name: it must match the name the injected script posts to and the signal detail
// connected in the constructor.
constexpr const char* kPageStarted = "tessikPageStarted";
// A browser run's page is a frame of the app's page, which is the top frame.
constexpr const char* kPageStartedSource = R"js(if (window !== window.top && window.parent === window.top) {
  webkit.messageHandlers.tessikPageStarted.postMessage('');
})js";

// How tall the message may grow before it scrolls, and the box's width, as the page's.
constexpr int kMessageHeight = 320;
constexpr int kBoxWidth = 420;

// Wrapping at words, and inside a word only when the word alone is wider than a line, keeps a long
// unbroken message from widening the fixed-width box.
GtkWidget* new_label(const char* style_class) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(label), style_class);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  return label;
}

// The title is packed first, so it stands at the top of the box, 8 px above the message.
GtkWidget* add_title(GtkWidget* box, const std::string& text) {
  GtkWidget* title = new_label("title");
  gtk_label_set_text(GTK_LABEL(title), text.c_str());
  gtk_widget_set_margin_bottom(title, 8);
  gtk_box_pack_start(GTK_BOX(box), title, FALSE, FALSE, 0);
  return title;
}

// A long message scrolls inside the box.
GtkWidget* add_message(GtkWidget* box, const char* text) {
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // There is no horizontal scrolling, so the label must wrap to the box's width, and a vertical
  // scrollbar appears only when the message is too tall.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // With the natural height propagated and capped, the scroller is as tall as the message up to
  // 320 px. A 60 px message takes 60 px; a 500 px one shows 320 px and scrolls.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), kMessageHeight);
  gtk_widget_set_margin_bottom(scroller, 16);
  gtk_box_pack_start(GTK_BOX(box), scroller, FALSE, FALSE, 0);
  GtkWidget* message = new_label("message");
  gtk_label_set_text(GTK_LABEL(message), text);
  gtk_container_add(GTK_CONTAINER(scroller), message);
  return message;
}

}  // namespace

// Every handler gets this as its data, so the object must stay at one address for as long as it is
// connected.
ScriptDialogs::ScriptDialogs(shell::WindowHandle window, std::shared_ptr<HostLook> look,
                             std::function<void(bool)> waiting)
    : window_(window),
      look_(std::move(look)),
      waiting_(std::move(waiting)),
      content_(webkit_web_view_get_user_content_manager(window.view())) {
  g_signal_connect(window_.view(), "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(window_.view(), "load-changed", G_CALLBACK(on_load_changed), this);
  // The script runs in every frame at document start, in the shell world. The local reference is
  // dropped when the constructor ends.
  const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script{
      webkit_user_script_new_for_world(kPageStartedSource, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, shell::kShellWorld, nullptr,
                                       nullptr),
      webkit_user_script_unref};
  webkit_user_content_manager_add_script(content_, script.get());
  // The detail after the colons must equal kPageStarted, or the page-started message never reaches
  // on_page_started.
  g_signal_connect(content_, "script-message-received::tessikPageStarted", G_CALLBACK(on_page_started), this);
  // The handler is registered in the same world the script runs in, which is the world whose
  // webkit.messageHandlers the script posts through.
  webkit_user_content_manager_register_script_message_handler_in_world(content_, kPageStarted, shell::kShellWorld);
}

// A dialog still open when the window goes is answered as cancelled.
ScriptDialogs::~ScriptDialogs() {
  // Disconnecting first means no signal reaches this object while it is being destroyed, including
  // focus and key events raised by tearing down an open dialog.
  g_signal_handlers_disconnect_by_data(window_.view(), this);
  g_signal_handlers_disconnect_by_data(content_, this);
  if (open_) answer(Answer::Cancel);
}

// It returns true on every path, which tells WebKit the dialog is handled, so WebKit never shows
// its own.
bool ScriptDialogs::take(WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Leaving a page asks nothing: the app replaces run pages as it needs.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return true;
  }
  // Not answered otherwise, a confirm is refused and a prompt gets null; the process
  // waits for one dialog at a time.
  if (stopped_ || open_) return true;
  show(dialog);
  return true;
}

void ScriptDialogs::show(WebKitScriptDialog* dialog) {
  // The extra reference keeps the dialog alive after the signal returns. A non-null open_ marks an
  // answer as pending, and take, on_clicked and on_key all check it.
  open_ = webkit_script_dialog_ref(dialog);
  // The count includes this dialog. With kOfferStopFrom at 3, the first and second dialogs since
  // the page started show no stop button; the third and later ones do.
  ++shown_;
  const PageTexts& texts = look_->look().texts;
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);

  // The veil covers the whole view and takes Escape through its key-press handler; the box of
  // texts and buttons sits centred inside it.
  veil_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(veil_), core::kDialogClass.data());
  g_signal_connect(veil_, "key-press-event", G_CALLBACK(on_key), this);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "box");
  gtk_widget_set_size_request(box, kBoxWidth, -1);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(veil_), box, TRUE, FALSE, 0);

  title_ = add_title(box, texts.page_says);
  message_ = add_message(box, webkit_script_dialog_get_message(dialog));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry_ = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry_), webkit_script_dialog_prompt_get_default_text(dialog));
    // Enter in the entry presses the window's default widget, which is the OK button once it grabs
    // default below.
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_widget_set_margin_bottom(entry_, 16);
    gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
  }

  // As on the page, the answer stands at the right end; the way out at the left.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  // Buttons are packed from the end, so the first one added stands rightmost: OK at the right end,
  // with Cancel to its left.
  GtkWidget* ok = add_button(row, texts.ok, Answer::Ok, "primary");
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT) add_button(row, texts.cancel, Answer::Cancel, nullptr);
  if (shown_ >= kOfferStopFrom) {
    // The stop button is repacked to the start, so it alone goes to the left end, away from OK and
    // Cancel.
    GtkWidget* stop = add_button(row, texts.stop_page_dialogs, Answer::Stop, nullptr);
    gtk_box_set_child_packing(GTK_BOX(row), stop, FALSE, FALSE, 0, GTK_PACK_START);
  }
  // A widget must be allowed to be the default before it can grab default once it is in the
  // window.
  gtk_widget_set_can_default(ok, TRUE);
  look_->draw(title_, 600);
  look_->draw(message_, 400);
  if (entry_) look_->draw(entry_, 400);
  for (const auto& [button, answer] : buttons_) look_->draw(gtk_bin_get_child(GTK_BIN(button)), 600);

  gtk_widget_show_all(veil_);
#ifdef TESSIK_AUTOMATION
  g_signal_connect(veil_, "size-allocate", G_CALLBACK(on_placed), this);
#endif
  window_.add_overlay(veil_);
  gtk_widget_grab_default(ok);
  // A prompt's entry takes focus so the user can type at once; otherwise OK does, so Enter
  // answers.
  gtk_widget_grab_focus(entry_ ? entry_ : ok);
  waiting_(true);
}

GtkWidget* ScriptDialogs::add_button(GtkWidget* row, const std::string& label, Answer answer, const char* style_class) {
  GtkWidget* button = gtk_button_new_with_label(label.c_str());
  if (style_class) gtk_style_context_add_class(gtk_widget_get_style_context(button), style_class);
  g_signal_connect(button, "clicked", G_CALLBACK(on_clicked), this);
  gtk_box_pack_end(GTK_BOX(row), button, FALSE, FALSE, 0);
  buttons_.emplace(button, answer);
  return button;
}

void ScriptDialogs::answer(Answer answer) {
  // Clearing open_ first means a second click or Escape during the teardown finds nothing open and
  // does nothing.
  WebKitScriptDialog* dialog = std::exchange(open_, nullptr);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      // Only OK confirms; Cancel and Stop both refuse.
      webkit_script_dialog_confirm_set_confirmed(dialog, answer == Answer::Ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // The text is set only on OK; on any other answer the prompt is left without text. An alert
      // needs no answer beyond closing.
      if (answer == Answer::Ok) webkit_script_dialog_prompt_set_text(dialog, gtk_entry_get_text(GTK_ENTRY(entry_)));
      break;
    default:
      break;
  }
  // Until page_started clears this flag, take leaves every later dialog unanswered.
  if (answer == Answer::Stop) stopped_ = true;
  // Destroying the veil destroys its children too, so the widget pointers and the button map are
  // cleared with it.
  gtk_widget_destroy(std::exchange(veil_, nullptr));
  title_ = message_ = entry_ = nullptr;
  buttons_.clear();
#ifdef TESSIK_AUTOMATION
  // By now veil_ is null, so the report records that no dialog shows.
  report();
#endif
  // Closing the dialog gives the page its answer; the unref balances the reference taken in show.
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  waiting_(false);
  // Focus goes back to the view, since the destroyed veil held it.
  gtk_widget_grab_focus(GTK_WIDGET(window_.view()));
}

// The count and the flag reset together, so a new page starts again without the stop button until
// its third dialog.
void ScriptDialogs::page_started() {
  shown_ = 0;
  stopped_ = false;
}

gboolean ScriptDialogs::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept {
  return static_cast<ScriptDialogs*>(data)->take(dialog) ? TRUE : FALSE;
}

void ScriptDialogs::on_page_started(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) noexcept {
  static_cast<ScriptDialogs*>(data)->page_started();
}

// The app's page loaded anew has no browser pages yet.
void ScriptDialogs::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
  if (event == WEBKIT_LOAD_STARTED) static_cast<ScriptDialogs*>(data)->page_started();
}

void ScriptDialogs::on_clicked(GtkButton* button, gpointer data) noexcept {
  auto* dialogs = static_cast<ScriptDialogs*>(data);
  const auto it = dialogs->buttons_.find(GTK_WIDGET(button));
  // The map lookup turns the clicked button into its answer; the open_ check drops a click that
  // arrives after the dialog was already answered.
  if (it != dialogs->buttons_.end() && dialogs->open_) dialogs->answer(it->second);
}

gboolean ScriptDialogs::on_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
  auto* dialogs = static_cast<ScriptDialogs*>(data);
  // Other keys, or Escape with no dialog open, return false so the event goes on to other
  // handlers.
  if (event->keyval != GDK_KEY_Escape || !dialogs->open_) return FALSE;
  dialogs->answer(Answer::Cancel);
  return TRUE;
}

#ifdef TESSIK_AUTOMATION
// dialog.json: whether a dialog shows, its texts, and where its buttons are in window
// coordinates; written whenever that changes.
void ScriptDialogs::report() const {
  // A report with no dialog showing holds only the shown flag.
  nlohmann::json report{{"shown", veil_ != nullptr}};
  if (veil_) {
    report["title"] = gtk_label_get_text(GTK_LABEL(title_));
    report["message"] = gtk_label_get_text(GTK_LABEL(message_));
    if (entry_) report["text"] = gtk_entry_get_text(GTK_ENTRY(entry_));
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& [button, answer] : buttons_) {
      buttons.push_back(
          {{"label", gtk_button_get_label(GTK_BUTTON(button))}, {"place", shell::place_in_window(button)}});
    }
    report["buttons"] = buttons;
  }
  shell::write_seam(window_.app(), "dialog.json", report);
}

void ScriptDialogs::on_placed(GtkWidget*, GdkRectangle*, gpointer data) noexcept {
  // Every new size allocation rewrites the report, so the buttons' places follow the layout.
  static_cast<const ScriptDialogs*>(data)->report();
}
#endif

}  // namespace tessik::features
