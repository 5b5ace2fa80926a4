/*
 * Builds the host's not-responding banner once, with a title and text on one line followed by Wait
 * and Terminate buttons, and adds it to the window's overlay hidden. After that, show only changes
 * its visibility. apply takes texts, fonts and margins from the HostLook; it runs at construction
 * and again each time the look's listener fires. The destructor removes that listener before
 * destroying the box. Button clicks go straight to the two callbacks the owner passes in.
 */
#include "features/stuck_banner.h"

#include <cmath>

#ifdef TESSIK_AUTOMATION
#include "shell/test_seams.h"
#endif

namespace tessik::features {
namespace {

using nlohmann::json;

// The banner stands where the page's does: 16 px inside the panes' bottom right corner.
constexpr double kInset = 16;

GtkWidget* add_label(GtkWidget* box, const char* style_class) {
  GtkWidget* label = gtk_label_new(nullptr);
  // Ellipsizing at the end cuts a long text short instead of widening the banner.
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  if (style_class) gtk_style_context_add_class(gtk_widget_get_style_context(label), style_class);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, TRUE, 0);
  return label;
}

GtkWidget* add_button(GtkWidget* box, const char* style_class) {
  GtkWidget* button = gtk_button_new();
  if (style_class) gtk_style_context_add_class(gtk_widget_get_style_context(button), style_class);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  // Clicking a button does not move the keyboard focus to it.
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  return button;
}

GtkWidget* banner_box() {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), core::kBannerClass.data());
  // End alignment on both axes puts the banner in the bottom right corner; apply's margins then
  // move it inside the panes.
  gtk_widget_set_halign(box, GTK_ALIGN_END);
  gtk_widget_set_valign(box, GTK_ALIGN_END);
  return box;
}

// The pane edge plus the inset, rounded: an edge of 10.4 px gives lround(26.4), which is 26 px.
int inset(double pixels) { return static_cast<int>(std::lround(pixels + kInset)); }

// Title and text read as one line, a space apart, as on the page.
GtkWidget* add_line(GtkWidget* box) {
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(box), line, FALSE, TRUE, 0);
  return line;
}

}  // namespace

StuckBanner::StuckBanner(const shell::WindowHandle& window, std::shared_ptr<HostLook> look,
                         std::function<void()> on_wait, std::function<void()> on_terminate)
    : app_(window.app()),
      look_(std::move(look)),
      on_wait_(std::move(on_wait)),
      on_terminate_(std::move(on_terminate)),
      box_(banner_box()) {
  GtkWidget* line = add_line(box_);
  title_ = add_label(line, "title");
  text_ = add_label(line, nullptr);
  wait_ = add_button(box_, nullptr);
  terminate_ = add_button(box_, "danger");
  g_signal_connect(wait_, "clicked", G_CALLBACK(on_wait_clicked), this);
  g_signal_connect(terminate_, "clicked", G_CALLBACK(on_terminate_clicked), this);
  // Showing everything and then hiding the box leaves the children visible inside a hidden box.
  // No-show-all keeps a later show_all on the window from revealing the banner, so only show makes
  // it appear.
  gtk_widget_show_all(box_);
  gtk_widget_hide(box_);
  gtk_widget_set_no_show_all(box_, TRUE);
#ifdef TESSIK_AUTOMATION
  g_signal_connect(box_, "size-allocate", G_CALLBACK(on_placed), this);
#endif
  window.add_overlay(box_);
  look_->style(gtk_widget_get_screen(box_));
  // The listener captures this, which is why the destructor forgets it before the box goes.
  listener_ = look_->listen([this] { apply(); });
  apply();
}

// The banner goes with its window, or before it when its owner ends first.
StuckBanner::~StuckBanner() {
  look_->forget(listener_);
  gtk_widget_destroy(box_);
}

void StuckBanner::apply() {
  const PageTexts& texts = look_->look().texts;
  gtk_label_set_text(GTK_LABEL(title_), texts.stuck_title.c_str());
  gtk_label_set_text(GTK_LABEL(text_), texts.stuck_text.c_str());
  gtk_button_set_label(GTK_BUTTON(wait_), texts.wait.c_str());
  gtk_button_set_label(GTK_BUTTON(terminate_), texts.terminate.c_str());
  look_->draw(title_, 700);
  look_->draw(text_, 400);
  for (GtkWidget* button : {wait_, terminate_}) look_->draw(gtk_bin_get_child(GTK_BIN(button)), 600);
  // All four margins follow the panes box, each moved inward by the inset.
  const PanesBox& panes = look_->panes();
  gtk_widget_set_margin_start(box_, inset(panes.left));
  gtk_widget_set_margin_top(box_, inset(panes.top));
  gtk_widget_set_margin_end(box_, inset(panes.right));
  gtk_widget_set_margin_bottom(box_, inset(panes.bottom));
}

void StuckBanner::show(bool shown) {
  // Nothing happens when the banner is already in the wanted state.
  if ((gtk_widget_get_visible(box_) != FALSE) == shown) return;
  gtk_widget_set_visible(box_, shown);
#ifdef TESSIK_AUTOMATION
  // Only hiding is reported here; a shown banner is reported from on_placed once it gets its size.
  if (!shown) report();
#endif
}

void StuckBanner::on_wait_clicked(GtkButton*, gpointer data) noexcept { static_cast<StuckBanner*>(data)->on_wait_(); }

void StuckBanner::on_terminate_clicked(GtkButton*, gpointer data) noexcept {
  static_cast<StuckBanner*>(data)->on_terminate_();
}

#ifdef TESSIK_AUTOMATION
// banner.json: whether the banner shows, its texts, and where it and its buttons are in
// window coordinates; written whenever that changes.
void StuckBanner::report() const {
  json report{{"shown", gtk_widget_get_visible(box_) != FALSE}};
  // A report for a hidden banner holds only the shown flag.
  if (report["shown"]) {
    report["texts"] = {gtk_label_get_text(GTK_LABEL(title_)), gtk_label_get_text(GTK_LABEL(text_)),
                       gtk_button_get_label(GTK_BUTTON(wait_)), gtk_button_get_label(GTK_BUTTON(terminate_))};
    report["box"] = shell::place_in_window(box_);
    report["wait"] = shell::place_in_window(wait_);
    report["terminate"] = shell::place_in_window(terminate_);
  }
  shell::write_seam(app_, "banner.json", report);
}

void StuckBanner::on_placed(GtkWidget*, GdkRectangle*, gpointer data) noexcept {
  static_cast<const StuckBanner*>(data)->report();
}
#endif

}  // namespace tessik::features
