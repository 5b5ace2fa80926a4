// The host's own not-responding banner: the page's banner, drawn by GTK over the view,
// since a page whose process does not answer can show nothing. The page gives it its
// texts and its theme's colours whenever they change; until then it speaks English in
// the default theme's colours.
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

using nlohmann::json;

// The banner stands where the page's does: 16 px from the right edge and 16 px above
// the status bar, which is 29 px high.
constexpr int kMargin = 16;
constexpr int kStatusBarHeight = 29;

// Writes the app-wide look into one window's banner. The CSS provider is made on the first call
// and added for the whole screen. Later calls only reload its style sheet, so that one sheet
// styles the banner of every window.
void apply_look(App::Impl& impl, Window& w) {
  const App::Impl::BannerLook& look = impl.banner_look;
  const BannerParts parts = banner_parts(w.banner);
  gtk_label_set_text(GTK_LABEL(parts.title), look.title.c_str());
  gtk_label_set_text(GTK_LABEL(parts.text), look.text.c_str());
  gtk_button_set_label(GTK_BUTTON(parts.wait), look.wait.c_str());
  gtk_button_set_label(GTK_BUTTON(parts.terminate), look.terminate.c_str());
  if (!impl.banner_style) {
    impl.banner_style = adopt(gtk_css_provider_new());
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(w.banner),
                                              GTK_STYLE_PROVIDER(impl.banner_style.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // The sheet is rebuilt from the five colours each time, so loading it replaces the previous
  // colours rather than adding to them.
  const std::string css = core::banner_css(look.colors);
  gtk_css_provider_load_from_data(impl.banner_style.get(), css.c_str(), static_cast<gssize>(css.size()), nullptr);
}

// After the hang state is told to wait, the banner follows whatever that state now says.
// show_stuck_banner does nothing when the visibility already matches.
void on_wait(GtkButton*, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  w->hang.wait();
  show_stuck_banner(*w, w->hang.banner_shown());
}

// The page comes back once the process is gone (see the termination handler).
void on_terminate(GtkButton*, gpointer data) noexcept {
  auto* w = static_cast<Window*>(data);
  if (w->view) webkit_web_view_terminate_web_process(w->view);
}

// The label is ellipsized at its end, so a long translated text shortens instead of widening the
// banner.
GtkWidget* add_label(GtkWidget* box, const char* style_class) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  if (style_class) gtk_style_context_add_class(gtk_widget_get_style_context(label), style_class);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, TRUE, 0);
  return label;
}

// The button does not take focus on click, so focus stays where it was. The click handler receives
// the window this banner belongs to.
GtkWidget* add_button(GtkWidget* box, const char* style_class, GCallback on_click, Window& w) {
  GtkWidget* button = gtk_button_new();
  if (style_class) gtk_style_context_add_class(gtk_widget_get_style_context(button), style_class);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  gtk_widget_set_focus_on_click(button, FALSE);
  g_signal_connect(button, "clicked", on_click, &w);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  return button;
}

std::string text_arg(const Invocation& call, const char* name) {
  const auto it = call.args.find(name);
  if (it == call.args.end() || !it->is_string()) {
    throw std::invalid_argument(call.command + " needs the argument " + name + ", a string");
  }
  return it->get<std::string>();
}

// A missing entry, a non-string value and a string that does not parse all end in the same error.
core::Rgba color_arg(const json& colors, const char* name) {
  const auto it = colors.find(name);
  const auto color =
      it != colors.end() && it->is_string() ? core::parse_hex_color(it->get<std::string>()) : std::nullopt;
  if (!color) throw std::invalid_argument(std::string("the colour ") + name + " must be written #rrggbb");
  return *color;
}

#ifdef TESSIK_AUTOMATION
void on_banner_placed(GtkWidget*, GdkRectangle*, gpointer data) noexcept { report_banner(*static_cast<Window*>(data)); }
#endif

}  // namespace

// Only for a banner made by make_stuck_banner, which stores its parts under this key. The struct
// is returned by copy.
BannerParts banner_parts(GtkWidget* banner) {
  return *static_cast<BannerParts*>(g_object_get_data(G_OBJECT(banner), "tessik-parts"));
}

GtkWidget* make_stuck_banner(Window& w) {
  GtkWidget* banner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(banner), core::kBannerClass.data());
  gtk_widget_set_halign(banner, GTK_ALIGN_END);
  gtk_widget_set_valign(banner, GTK_ALIGN_END);
  gtk_widget_set_margin_start(banner, kMargin);
  gtk_widget_set_margin_end(banner, kMargin);
  // The bottom margin is 16 + 29 = 45 px, which puts the banner 16 px above the status bar.
  gtk_widget_set_margin_bottom(banner, kMargin + kStatusBarHeight);
  // Title and text read as one line, a space apart, as on the page.
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(banner), line, FALSE, TRUE, 0);
  // The parts are in this order: title, text, wait button, terminate button. The banner owns them,
  // and they are deleted when the banner's object is finalized.
  auto* parts = new BannerParts{add_label(line, "title"), add_label(line, nullptr),
                                add_button(banner, nullptr, G_CALLBACK(on_wait), w),
                                add_button(banner, "danger", G_CALLBACK(on_terminate), w)};
  g_object_set_data_full(G_OBJECT(banner), "tessik-parts", parts,
                         [](gpointer p) { delete static_cast<BannerParts*>(p); });
  // Showing the children and then hiding the banner leaves only the banner hidden. no_show_all
  // keeps the window's later gtk_widget_show_all from revealing it.
  gtk_widget_show_all(banner);
  gtk_widget_hide(banner);
  gtk_widget_set_no_show_all(banner, TRUE);
  // This must be set before apply_look, which finds the parts through w.banner.
  w.banner = banner;
  apply_look(*w.owner, w);
#ifdef TESSIK_AUTOMATION
  g_signal_connect(banner, "size-allocate", G_CALLBACK(on_banner_placed), &w);
#endif
  return banner;
}

void show_stuck_banner(Window& w, bool shown) {
  // The != FALSE turns the gboolean into a bool before it is compared with shown.
  if (!w.banner || (gtk_widget_get_visible(w.banner) != FALSE) == shown) return;
  gtk_widget_set_visible(w.banner, shown);
#ifdef TESSIK_AUTOMATION
  // Hiding allocates nothing, so size-allocate does not fire and the hidden state is reported here
  // instead.
  if (!shown) report_banner(w);
#endif
}

// Every text and colour is checked before anything is changed. A call that throws therefore leaves
// the previous look on every banner.
CommandHandler stuck_banner_command() {
  return guarded([](App& app, const Invocation& call, Reply& reply) {
    App::Impl::BannerLook look{text_arg(call, "title"), text_arg(call, "text"), text_arg(call, "wait"),
                               text_arg(call, "terminate")};
    const auto colors = call.args.find("colors");
    if (colors == call.args.end() || !colors->is_object()) {
      throw std::invalid_argument(call.command + " needs the argument colors, an object");
    }
    look.colors = {color_arg(*colors, "panel"), color_arg(*colors, "text"), color_arg(*colors, "border"),
                   color_arg(*colors, "error"), color_arg(*colors, "accent")};
    App::Impl& impl = app.impl();
    // The look is kept on the app, so banners made later start with it too.
    impl.banner_look = std::move(look);
    for (auto& w : impl.windows) {
      // Windows without a banner yet are skipped. They pick up this look when make_stuck_banner
      // calls apply_look.
      if (w->banner) apply_look(impl, *w);
    }
    reply.resolve();
  });
}

}  // namespace tessik::shell
