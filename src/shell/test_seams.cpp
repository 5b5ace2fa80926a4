// Test builds only: what whole-program tests cannot see through WebDriver. WebDriver
// shows the page alone, and its session ends with the page's process, so the tests read
// these through a folder instead (Options::seam_dir):
//
//   banner.json  whether the host's not-responding banner shows, its texts, and where its
//                buttons are in window coordinates; written whenever that changes.
//   probe.js     an expression that SIGUSR1 has evaluated in the window's page, with its
//   probe.json   value as {"value": ...}, or {"error": "..."}, written when it is done.
#ifdef TESSIK_AUTOMATION

#include <glib-unix.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

using nlohmann::json;

// Written whole, then renamed, so a reader never sees half a file.
void write_file(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".part";
  if (FILE* file = std::fopen(temporary.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), path.c_str());
  }
}

json place_of(Window& w, GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, w.widget, 0, 0, &x, &y);
  return {{"x", x},
          {"y", y},
          {"width", gtk_widget_get_allocated_width(widget)},
          {"height", gtk_widget_get_allocated_height(widget)}};
}

void probe_done(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  GErrorOut error;
  auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  json answer;
  if (error) {
    answer["error"] = error.message();
  } else {
    GCharPtr text{value ? jsc_value_to_json(value.get(), 0) : nullptr};
    answer["value"] = text ? json::parse(text.get(), nullptr, false) : json();
  }
  write_file(*impl->options.seam_dir / "probe.json", answer.dump(-1, ' ', false, json::error_handler_t::replace));
}

gboolean on_probe(gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  std::ifstream file(*impl->options.seam_dir / "probe.js");
  std::stringstream script;
  script << file.rdbuf();
  const std::string source = script.str();
  if (!impl->windows.empty() && impl->windows.front()->view) {
    webkit_web_view_evaluate_javascript(impl->windows.front()->view, source.data(), static_cast<gssize>(source.size()),
                                        nullptr, nullptr, nullptr, probe_done, impl);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_test_seams(App::Impl& impl) {
  if (impl.options.seam_dir) g_unix_signal_add(SIGUSR1, on_probe, &impl);
}

void report_banner(Window& w) {
  const auto& dir = w.owner->options.seam_dir;
  if (!dir) return;
  json report{{"shown", gtk_widget_get_visible(w.banner) != FALSE}};
  if (report["shown"]) {
    const BannerParts parts = banner_parts(w.banner);
    report["texts"] = {gtk_label_get_text(GTK_LABEL(parts.title)), gtk_label_get_text(GTK_LABEL(parts.text)),
                       gtk_button_get_label(GTK_BUTTON(parts.wait)), gtk_button_get_label(GTK_BUTTON(parts.terminate))};
    report["wait"] = place_of(w, parts.wait);
    report["terminate"] = place_of(w, parts.terminate);
  }
  write_file(*dir / "banner.json", report.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace tessik::shell

#endif
