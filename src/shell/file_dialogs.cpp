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

// A dialog waiting for the user: a GtkFileChooserNative, or for folders a
// GtkFileChooserDialog (see choose_typed_folder).
struct Pending {
  GObjectPtr<GObject> dialog;
  Reply reply;
  bool multiple;
};

void answer(Pending& pending, GtkFileChooser* chooser, gint response) noexcept {
  try {
    if (response != GTK_RESPONSE_ACCEPT) {
      pending.reply.resolve(nullptr);
    } else if (pending.multiple) {
      json paths = json::array();
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      try {
        for (GSList* n = names; n; n = n->next) paths.push_back(path_answer(static_cast<const char*>(n->data)));
      } catch (...) {
        g_slist_free_full(names, g_free);
        throw;
      }
      g_slist_free_full(names, g_free);
      pending.reply.resolve(paths);
    } else {
      GCharPtr name{gtk_file_chooser_get_filename(chooser)};
      pending.reply.resolve(name ? path_answer(name.get()) : json());
    }
  } catch (const std::exception& e) {
    pending.reply.reject(e.what());
  }
}

void on_native_response(GtkNativeDialog* native, gint response, gpointer data) noexcept {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  answer(*pending, GTK_FILE_CHOOSER(native), response);
  gtk_native_dialog_destroy(native);
}

void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) noexcept {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  answer(*pending, GTK_FILE_CHOOSER(dialog), response);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// GTK's location field offers a "/" after a complete folder name, selected, and
// Enter takes that offer first: it then lists the folder's subfolders, or chooses
// its only one, instead of the folder typed. Enter drops the offer, so GTK
// chooses what was typed.
gboolean choose_typed_folder(GtkWidget* dialog, GdkEventKey* event, gpointer) noexcept {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
    return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (!focus || !GTK_IS_ENTRY(focus) || std::string_view(G_OBJECT_TYPE_NAME(focus)) != "GtkFileChooserEntry")
    return FALSE;
  GtkEditable* field = GTK_EDITABLE(focus);
  gint start = 0;
  gint end = 0;
  if (!gtk_editable_get_selection_bounds(field, &start, &end)) return FALSE;
  GCharPtr offer{gtk_editable_get_chars(field, start, end)};
  if (end == gtk_entry_get_text_length(GTK_ENTRY(focus)) && std::string_view(offer.get()) == "/")
    gtk_editable_delete_text(field, start, end);
  return FALSE;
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

// The folder a dialog starts in: the absolute default path itself when it is a
// folder, else its folder when that exists, else the home folder. Without a
// folder GTK starts in the program's own working folder, or in its recent-files
// view, where a folder path typed and confirmed with Enter chooses nothing.
GCharPtr start_folder(const char* path) {
  if (path && g_path_is_absolute(path)) {
    if (g_file_test(path, G_FILE_TEST_IS_DIR)) return GCharPtr{g_strdup(path)};
    GCharPtr dir{g_path_get_dirname(path)};
    if (g_file_test(dir.get(), G_FILE_TEST_IS_DIR)) return dir;
  }
  return GCharPtr{g_strdup(g_get_home_dir())};
}

void propose(GtkFileChooser* chooser, const Options& o, bool save) {
  GCharPtr path;
  if (!o.default_path.empty()) path.reset(g_filename_from_utf8(o.default_path.c_str(), -1, nullptr, nullptr, nullptr));
  gtk_file_chooser_set_current_folder(chooser, start_folder(path.get()).get());
  if (!path || g_file_test(path.get(), G_FILE_TEST_IS_DIR)) return;
  if (save) {
    gtk_file_chooser_set_current_name(chooser, o.default_path.substr(o.default_path.rfind('/') + 1).c_str());
  } else if (g_file_test(path.get(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_select_filename(chooser, path.get());
  }
}

// The folder chooser is GTK's own dialog rather than the native one, so that its
// keys can be reached; without a desktop portal the native one is this same
// dialog. Its buttons take GTK's own words, as the native dialog's do.
GtkWidget* folder_dialog(const char* title, GtkWindow* parent) {
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, g_dgettext("gtk30", "_Cancel"),
                                  GTK_RESPONSE_CANCEL, g_dgettext("gtk30", "_Open"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(choose_typed_folder), nullptr);
  return dialog;
}

void show(App& app, const Invocation& call, Reply& reply, bool save) {
  const Options o = read_options(call);
  Window* window = app.impl().window(call.window);
  GtkWindow* parent = window && window->widget ? GTK_WINDOW(window->widget) : nullptr;
  const bool folder = !save && o.directory;
  const GtkFileChooserAction action = save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = !o.title.empty() ? o.title.c_str() : save ? "Save File" : folder ? "Open Folder" : "Open File";
  // GTK keeps a dialog window while it is open; the reference taken here lasts until it answers.
  GObjectPtr<GObject> dialog =
      folder ? share(G_OBJECT(folder_dialog(title, parent)))
             : adopt(G_OBJECT(gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr)));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  if (!folder) gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!save && o.multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  if (!folder) add_filters(chooser, o);
  propose(chooser, o, save);

  GObject* shown = dialog.get();
  auto* pending = new Pending{std::move(dialog), std::move(reply), !save && o.multiple};
  if (folder) {
    g_signal_connect(shown, "response", G_CALLBACK(on_dialog_response), pending);
    gtk_window_present(GTK_WINDOW(shown));
  } else {
    g_signal_connect(shown, "response", G_CALLBACK(on_native_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(shown));
  }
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
