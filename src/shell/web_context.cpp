// The web context: where the page keeps its data, the app's scheme and, in test builds,
// WebDriver automation.
#include "core/preferred_languages.h"
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

#ifdef TESSIK_AUTOMATION
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  return impl->windows.empty() ? nullptr : impl->windows.front()->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) noexcept {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tessik");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}
#endif

// WebKit takes the page's languages from the C library's locale alone, so LANGUAGE (and
// a LANG whose locale is not installed) would not reach the page's language choice.
void set_preferred_languages(WebKitWebContext* context) {
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) names.emplace_back(*name);
  const std::vector<std::string> tags = core::preferred_languages(names);
  if (tags.empty()) return;
  std::vector<const gchar*> list;
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

std::string user_dir(const gchar* base, std::string_view identifier) {
  GCharPtr path{g_build_filename(base, std::string(identifier).c_str(), nullptr)};
  return path.get();
}

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(App::Impl& impl) {
  // Explicit directories keep local storage between runs (XDG_DATA_HOME and
  // XDG_CACHE_HOME are honoured through GLib).
  const std::string data = user_dir(g_get_user_data_dir(), impl.context.config.identifier);
  const std::string cache = user_dir(g_get_user_cache_dir(), impl.context.config.identifier);
  auto manager = adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                       cache.c_str(), nullptr));
  auto context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  if (!context) return nullptr;
  register_asset_scheme(context.get(), impl.context);
  set_preferred_languages(context.get());
#ifdef TESSIK_AUTOMATION
  if (impl.options.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), &impl);
  }
#endif
  return context;
}

}  // namespace tessik::shell
