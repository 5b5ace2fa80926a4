#include "shell/file_dialogs.h"

#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

using nlohmann::json;

struct Options {
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  bool directory = false;
  bool multiple = false;
  std::string default_path;
  std::string title;
};

Options read_options(const Invocation& call) {
  Options o;
  const json options = call.args.contains("options") ? call.args["options"] : json::object();
  if (!options.is_object())
    throw std::invalid_argument("invalid args for command " + call.command + ": `options` must be an object");
  if (auto f = options.find("filters"); f != options.end() && f->is_array()) {
    for (const json& filter : *f) {
      if (!filter.is_object()) continue;
      std::vector<std::string> extensions;
      if (auto e = filter.find("extensions"); e != filter.end() && e->is_array()) {
        for (const json& ext : *e) {
          if (ext.is_string()) extensions.push_back(ext.get<std::string>());
        }
      }
      o.filters.emplace_back(filter.value("name", std::string()), std::move(extensions));
    }
  }
  o.directory = options.value("directory", false);
  o.multiple = options.value("multiple", false);
  if (auto p = options.find("defaultPath"); p != options.end() && p->is_string())
    o.default_path = p->get<std::string>();
  if (auto t = options.find("title"); t != options.end() && t->is_string()) o.title = t->get<std::string>();
  return o;
}

// A path chosen in the dialog, as the page gets it: only valid UTF-8 can travel.
json path_answer(const char* path) {
  if (!g_utf8_validate(path, -1, nullptr)) throw std::runtime_error("the chosen path is not valid UTF-8");
  return json(path);
}

struct Pending {
  GObjectPtr<GtkFileChooserNative> dialog;
  Reply reply;
  bool multiple;
};

void on_response(GtkNativeDialog* native, gint response, gpointer data) noexcept {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  try {
    if (response != GTK_RESPONSE_ACCEPT) {
      pending->reply.resolve(nullptr);
    } else if (pending->multiple) {
      json paths = json::array();
      GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
      try {
        for (GSList* n = names; n; n = n->next) paths.push_back(path_answer(static_cast<const char*>(n->data)));
      } catch (...) {
        g_slist_free_full(names, g_free);
        throw;
      }
      g_slist_free_full(names, g_free);
      pending->reply.resolve(paths);
    } else {
      GCharPtr name{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))};
      pending->reply.resolve(name ? path_answer(name.get()) : json());
    }
  } catch (const std::exception& e) {
    pending->reply.reject(e.what());
  }
  gtk_native_dialog_destroy(native);
}

void add_filters(GtkFileChooser* chooser, const Options& o) {
  for (const auto& [name, extensions] : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser sinks it
    gtk_file_filter_set_name(filter, name.c_str());
    for (const std::string& ext : extensions) {
      gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : ("*." + ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void propose(GtkFileChooser* chooser, const Options& o, bool save) {
  if (o.default_path.empty()) return;
  GCharPtr path{g_filename_from_utf8(o.default_path.c_str(), -1, nullptr, nullptr, nullptr)};
  if (!path) return;
  if (g_file_test(path.get(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.get());
    return;
  }
  GCharPtr dir{g_path_get_dirname(path.get())};
  GCharPtr base{g_path_get_basename(path.get())};
  const bool has_dir = std::string_view(o.default_path).find('/') != std::string_view::npos;
  if (has_dir && g_file_test(dir.get(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir.get());
  if (save) {
    gtk_file_chooser_set_current_name(chooser, o.default_path.substr(o.default_path.rfind('/') + 1).c_str());
  } else if (g_file_test(path.get(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_select_filename(chooser, path.get());
  }
}

void show(App& app, const Invocation& call, Reply& reply, bool save) {
  const Options o = read_options(call);
  Window* window = app.impl().window(call.window);
  GtkWindow* parent = window && window->widget ? GTK_WINDOW(window->widget) : nullptr;
  const GtkFileChooserAction action = save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = !o.title.empty() ? o.title.c_str()
                      : save           ? "Save File"
                      : o.directory    ? "Open Folder"
                                       : "Open File";
  auto dialog = adopt(gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!save && o.multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  if (!o.directory || save) add_filters(chooser, o);
  propose(chooser, o, save);

  GtkNativeDialog* native = GTK_NATIVE_DIALOG(dialog.get());
  auto* pending = new Pending{std::move(dialog), std::move(reply), !save && o.multiple};
  g_signal_connect(native, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(native);
}

}  // namespace

Plugin dialog_plugin() {
  Plugin p{"dialog", {}};
  p.commands["open"] = guarded([](App& app, const Invocation& call, Reply& reply) { show(app, call, reply, false); });
  p.commands["save"] = guarded([](App& app, const Invocation& call, Reply& reply) { show(app, call, reply, true); });
  // The native message box: served, but the access list leaves it refused.
  p.commands["message"] = [](App&, const Invocation&, Reply reply) {
    reply.reject("the native message dialog is not offered");
  };
  return p;
}

}  // namespace tessik::shell
