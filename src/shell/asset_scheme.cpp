// Serves the app's own origin from the embedded file table.
#include <libsoup/soup.h>

#include "assets/asset_table.h"
#include "core/content_type.h"
#include "core/csp.h"
#include "core/page_url.h"
#include "shell/shell_internal.h"

namespace tessik::shell {
namespace {

// The key that matched decides the content type and whether a policy header is added.
struct Found {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// Request key, then the fallbacks, then the start document.
std::optional<Found> find_file(const core::AppContext& context, std::string_view encoded_path) {
  // Candidates are tried in order and the first asset found wins; nothing is found when none
  // exists.
  for (std::string& key : core::candidate_keys(core::request_key(encoded_path))) {
    if (auto bytes = assets::get(context.assets, key)) return Found{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

// One request: found and decompressed on a worker thread, answered on the main thread.
struct Job {
  GObjectPtr<WebKitURISchemeRequest> request;
  // The context registered with the scheme must outlive every request.
  const core::AppContext* context;
  std::string path;
  std::optional<Found> found;
};

// Runs on a GTask worker thread. Any exception leaves found empty, so the request is answered as
// not found instead of escaping a noexcept function.
void find_in_thread(GTask*, gpointer, gpointer data, GCancellable*) noexcept {
  auto* job = static_cast<Job*>(data);
  try {
    job->found = find_file(*job->context, job->path);
  } catch (...) {
    job->found.reset();
  }
}

// Runs on the main thread that started the task, where the request is finished.
void answer(GObject*, GAsyncResult* result, gpointer) noexcept {
  auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  WebKitURISchemeRequest* request = job->request.get();
  // A missing file finishes the request with G_IO_ERROR_NOT_FOUND naming the path.
  if (!job->found) {
    ErrorPtr error{g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", job->path.c_str())};
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  Found& found = *job->found;
  const std::string_view type = core::content_type(found.key, found.bytes);
  const gsize size = found.bytes.size();
  // The bytes move to a heap vector, which GBytes deletes when its last reference goes, so the
  // file data is never copied.
  auto* owned = new std::vector<std::uint8_t>(std::move(found.bytes));
  BytesPtr bytes{g_bytes_new_with_free_func(
      owned->data(), size, [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned)};
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(type).c_str());
  // An HTML document gets the configured policy extended with the asset table's hashes for that
  // document.
  if (core::is_html(found.key)) {
    const std::string policy =
        core::policy_with_scripts(job->context->config.csp, assets::csp_hashes(job->context->assets, found.key));
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) noexcept {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path becomes "". The shared request reference keeps the request alive until it is
  // answered, and the Job is deleted with the task data.
  auto* job = new Job{share(request), static_cast<const core::AppContext*>(data), path ? path : "", std::nullopt};
  // adopt holds the reference from g_task_new, and running the task adds its own.
  auto task = adopt(g_task_new(nullptr, nullptr, answer, nullptr));
  g_task_set_task_data(task.get(), job, [](gpointer p) { delete static_cast<Job*>(p); });
  g_task_run_in_thread(task.get(), find_in_thread);  // the task keeps itself until it has answered
}

}  // namespace

// Example: "index.html" and "/index.html" both give the origin plus "/index.html"; "" gives the
// origin plus "/".
std::string app_url(std::string_view path) {
  std::string url(core::kOrigin);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

void register_asset_scheme(WebKitWebContext* context, const core::AppContext& app_context) {
  const std::string scheme(core::kScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure: the page is a secure context (crypto.randomUUID and friends exist).
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  // Display-isolated: no page of another origin can frame or load a page of ours.
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
  // The context is passed as plain user data with no destroy function, so the scheme never frees
  // it.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request,
                                         const_cast<core::AppContext*>(&app_context), nullptr);
}

}  // namespace tessik::shell
