/*
 * Starts the app: registers the dialog plugin, the features and the engine bridge on a builder,
 * builds the configuration record on a separate thread, builds the app from it and runs the event
 * loop with the exit callback. The worker hands its result back through a ContextJob on the
 * creator's stack, which stays valid because the creator joins before reading it.
 */
#include "app/start_app.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "app/engine_bridge.h"
#include "app/fixed_config.h"
#include "app/page_table.h"
#include "core/stop.h"
#include "features/features.h"
#include "shell/file_dialogs.h"

namespace tessik::app {
namespace {

// The configuration record is built on its own thread with a large stack.
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// 55 characters with the line end, written when that thread failed.
constexpr char kContextFailed[] = "Tessik: building the app's configuration record failed\n";
static_assert(sizeof kContextFailed - 1 == 55);

// Shared by the creating thread and the worker; result stays empty when building threw.
struct ContextJob {
  const assets::AssetTable* assets;
  std::optional<core::AppContext> result;
};

void context_thread_body(const assets::AssetTable& assets, std::optional<core::AppContext>& out) {
  out = build_app_context(assets);
}

// Catches everything so no exception leaves the thread entry; the message goes to stderr and the
// result is left empty for the joiner to see.
void* context_thread_main(void* data) noexcept {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "tessik-context");
  try {
    context_thread_body(*job->assets, job->result);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "thread 'tessik-context' failed: %s\n", e.what());
    job->result.reset();
  } catch (...) {
    std::fprintf(stderr, "thread 'tessik-context' failed\n");
    job->result.reset();
  }
  return nullptr;
}

core::AppContext build_context_on_thread(const assets::AssetTable& assets) {
  ContextJob job{&assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    core::stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc) + " (os error " +
               std::to_string(rc) + ")");
  }
  // The join also orders the worker's write of job.result before the read below.
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fputs(kContextFailed, stderr);
    // _Exit runs no exit handlers and flushes nothing itself, so every stdio stream is flushed
    // first.
    std::fflush(nullptr);
    std::_Exit(core::kStopStatus);
  }
  return std::move(*job.result);
}

}  // namespace

void start_app(shell::Options options) {
  shell::Builder builder;
  builder.options(std::move(options));
  builder.plugin(shell::dialog_plugin());
  features::add_features(builder);
  add_engine_bridge(builder);  // kernel_send and the setup step

  const assets::AssetTable& assets = embedded_page();
  core::AppContext context = build_context_on_thread(assets);

  shell::BuildResult built = builder.build(std::move(context));
  if (!built.app) core::stop("failed to start Tessik: " + built.error);
  built.app->run(stop_runner_on_exit);
}

}  // namespace tessik::app
