// Test builds only: what whole-program tests cannot see through WebDriver. WebDriver
// shows the page alone, and its session ends with the page's process, so the tests read
// these through a folder instead (Options::seam_dir):
//
//   probe.js     an expression that SIGUSR1 has evaluated in the window's page, with its
//   probe.json   value as {"value": ...}, or {"error": "..."}, written when it is done.
//   start.js     a script the page runs as it starts, before its own: a start can be
//                watched without a driver, whose session costs the page's start time.
//   draws.json   when the window drew its page, in µs since the epoch (the first 1000
//                times), written at each probe: the page sees when a frame begins,
//                not when the window shows it.
//
// The program's features add seams of their own.
#ifdef TESSIK_AUTOMATION

#include "shell/test_seams.h"

#include <glib-unix.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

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

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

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
  write_file(*impl->options.seam_dir / "probe.json", json_text(answer));
}

constexpr char kDraws[] = "tessik-draws";
constexpr std::size_t kMaxDraws = 1000;

gboolean on_view_drawn(GtkWidget* view, cairo_t*, gpointer) noexcept {
  auto* draws = static_cast<std::vector<gint64>*>(g_object_get_data(G_OBJECT(view), kDraws));
  if (draws->size() < kMaxDraws) draws->push_back(g_get_real_time());
  return FALSE;
}

void write_draws(const App::Impl& impl, WebKitWebView* view) {
  const auto* draws = static_cast<const std::vector<gint64>*>(g_object_get_data(G_OBJECT(view), kDraws));
  if (draws == nullptr) return;
  write_file(*impl.options.seam_dir / "draws.json", json_text(*draws));
}

gboolean on_probe(gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  const std::string source = read_text(*impl->options.seam_dir / "probe.js").value_or("");
  if (!impl->windows.empty() && impl->windows.front()->view) {
    write_draws(*impl, impl->windows.front()->view);
    webkit_web_view_evaluate_javascript(impl->windows.front()->view, source.data(), static_cast<gssize>(source.size()),
                                        nullptr, nullptr, nullptr, probe_done, impl);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_test_seams(App::Impl& impl) {
  if (impl.options.seam_dir) g_unix_signal_add(SIGUSR1, on_probe, &impl);
}

void start_window_seams(WebKitWebView* view, const Options& options) {
  if (!options.seam_dir) return;
  g_object_set_data_full(G_OBJECT(view), kDraws, new std::vector<gint64>(),
                         [](gpointer draws) { delete static_cast<std::vector<gint64>*>(draws); });
  g_signal_connect_after(view, "draw", G_CALLBACK(on_view_drawn), nullptr);
  const std::optional<std::string> source = read_text(*options.seam_dir / "start.js");
  if (!source) return;
  const UserScriptPtr script{webkit_user_script_new(source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)};
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
}

void write_seam(const App& app, std::string_view name, const json& value) {
  if (const auto& dir = app.options().seam_dir) write_file(*dir / name, json_text(value));
}

json place_in_window(GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
  return {{"x", x},
          {"y", y},
          {"width", gtk_widget_get_allocated_width(widget)},
          {"height", gtk_widget_get_allocated_height(widget)}};
}

}  // namespace tessik::shell

#endif
