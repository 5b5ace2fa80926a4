// Test builds only: what whole-program tests cannot see through WebDriver. WebDriver
// shows the page alone, and its session ends with the page's process, so the tests read
// these through a folder instead (Options::seam_dir):
//
//   probe.js     an expression that SIGUSR1 has evaluated in the window's page, with its
//   probe.json   value as {"value": ...}, or {"error": "..."}, written when it is done.
//   start.js     a script the page runs as it starts, before its own: a start can be
//                watched without a driver, whose session costs the page's start time.
//
// The program's features add seams of their own.
#ifdef TESSIK_AUTOMATION

#include "shell/test_seams.h"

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

void add_start_script(WebKitUserContentManager* content, const Options& options) {
  if (!options.seam_dir) return;
  std::ifstream file(*options.seam_dir / "start.js");
  if (!file) return;
  std::stringstream source;
  source << file.rdbuf();
  const UserScriptPtr script{webkit_user_script_new(source.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)};
  webkit_user_content_manager_add_script(content, script.get());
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
