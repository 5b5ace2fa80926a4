#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

#include "core/stop.h"
#include "shell/shell_internal.h"

namespace tessik::shell {

// --- Reply -----------------------------------------------------------------------------

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    if (sink_) sink_->reject("the command was not answered");
    sink_ = std::move(other.sink_);
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) sink_->reject("the command was not answered");
}

void Reply::resolve(const nlohmann::json& value) {
  if (auto sink = std::move(sink_)) sink->resolve(value);
}

void Reply::reject(std::string_view message) {
  if (auto sink = std::move(sink_)) sink->reject(message);
}

CommandHandler guarded(std::function<void(App& app, const Invocation& call, Reply& reply)> body) {
  return [body = std::move(body)](App& app, const Invocation& call, Reply reply) {
    try {
      body(app, call, reply);
    } catch (const std::exception& e) {
      reply.reject(e.what());
    }
  };
}

// --- Builder ---------------------------------------------------------------------------

struct Builder::Parts {
  std::map<std::string, CommandHandler> commands;
  std::map<std::string, Plugin> plugins;
  SetupStep setup;
  Options options;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::command(std::string name, CommandHandler handler) {
  parts_->commands.insert_or_assign(std::move(name), std::move(handler));
  return *this;
}

Builder& Builder::plugin(Plugin plugin) {
  std::string name = plugin.name;
  parts_->plugins.insert_or_assign(std::move(name), std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupStep step) {
  parts_->setup = std::move(step);
  return *this;
}

Builder& Builder::options(Options options) {
  parts_->options = std::move(options);
  return *this;
}

namespace {

std::string random_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string hex;
  for (unsigned char b : bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

}  // namespace

BuildResult Builder::build(core::AppContext context) {
  if (!parts_) return {nullptr, "the builder was used already"};
  const bool cpu_rendering = prepare_rendering();
  // gtk_init would end the process by itself without a display; the check lets the
  // program report the failure as its own start-up stop.
  if (!gtk_init_check(nullptr, nullptr)) {
    return {nullptr, "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)"};
  }
  auto impl = std::make_unique<App::Impl>();
  impl->context = std::move(context);
  impl->options = std::move(parts_->options);
  impl->commands = std::move(parts_->commands);
  impl->plugins = std::move(parts_->plugins);
  impl->plugins.try_emplace("window", window_plugin());  // the shell's own command set
  impl->commands.try_emplace(std::string(kStuckBannerCommand), stuck_banner_command());
  impl->setup = std::move(parts_->setup);
  impl->bridge_token = random_token();
  impl->cpu_rendering = cpu_rendering;
  parts_.reset();

  std::unique_ptr<App> app(new App(std::move(impl)));
  app->impl_->app = app.get();
  app->impl_->web_context = make_web_context(*app->impl_);
  if (!app->impl_->web_context) return {nullptr, "cannot create the web context"};
  follow_color_scheme();
#ifdef TESSIK_AUTOMATION
  start_test_seams(*app->impl_);
#endif
  return {std::move(app), {}};
}

// --- App -------------------------------------------------------------------------------

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::~App() = default;

const core::AppContext& App::context() const noexcept { return impl_->context; }

Window* App::Impl::window(std::string_view label) {
  for (auto& w : windows) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

std::filesystem::path App::resource_dir() const {
  if (impl_->options.resource_dir) return *impl_->options.resource_dir;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

namespace {

gboolean drain_events(gpointer data) noexcept;

// Schedules the next drain when events wait and the page has run every batch sent. The
// caller holds the queue's lock. The app lives until the process ends, so the sources
// may point at it.
void schedule_drain(App::Impl& impl) {
  EventQueue& queue = *impl.events;
  if (queue.scheduled || queue.in_flight > 0 || queue.pending.empty()) return;
  queue.scheduled = true;
  const gint64 wait_us = queue.last_drain + kEventGapUs - g_get_monotonic_time();
  if (wait_us <= 0) {
    g_idle_add_full(G_PRIORITY_DEFAULT, drain_events, &impl, nullptr);
  } else {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>((wait_us + 999) / 1000), drain_events, &impl, nullptr);
  }
}

void batch_delivered(GObject* view, GAsyncResult* result, gpointer data) noexcept {
  GErrorOut error;
  adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  auto* impl = static_cast<App::Impl*>(data);
  std::lock_guard lock(impl->events->mutex);
  if (impl->events->in_flight > 0) --impl->events->in_flight;
  schedule_drain(*impl);
}

// A page that never answers (its process is stuck or gone unnoticed) must not keep
// events back for good: after a while the batches in flight count as answered.
gboolean check_answers(gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  std::lock_guard lock(impl->events->mutex);
  EventQueue& queue = *impl->events;
  if (queue.in_flight > 0 && g_get_monotonic_time() - queue.last_drain >= kEventAnswerUs) queue.in_flight = 0;
  schedule_drain(*impl);
  queue.watched = queue.in_flight > 0;
  return queue.watched ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean drain_events(gpointer data) noexcept {
  auto* impl = static_cast<App::Impl*>(data);
  std::deque<EventQueue::Event> batch;
  {
    std::lock_guard lock(impl->events->mutex);
    EventQueue& queue = *impl->events;
    queue.scheduled = false;
    std::size_t bytes = 0;
    while (!queue.pending.empty() && bytes < kEventBatchBytes) {
      bytes += queue.pending.front().payload_json.size();
      batch.push_back(std::move(queue.pending.front()));
      queue.pending.pop_front();
    }
    queue.last_drain = g_get_monotonic_time();
  }
  std::size_t started = 0;
  try {
    started = deliver_events(*impl, batch, batch_delivered, impl);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessik: an event could not be delivered: %s\n", e.what());
  }
  std::lock_guard lock(impl->events->mutex);
  EventQueue& queue = *impl->events;
  queue.in_flight += started;
  if (queue.in_flight > 0 && !queue.watched) {
    queue.watched = true;
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(kEventAnswerUs / 1000), check_answers, impl, nullptr);
  }
  schedule_drain(*impl);
  return G_SOURCE_REMOVE;
}

}  // namespace

void App::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(impl_->events->mutex);
  impl_->events->pending.push_back({std::string(event), std::move(payload_json)});
  schedule_drain(*impl_);
}

void App::run(RunEventCallback on_event) {
  impl_->on_event = std::move(on_event);
  for (const core::WindowConfig& config : impl_->context.config.windows) {
    if (!config.create) continue;
    if (auto error = create_window(*impl_, config)) core::stop("Failed to setup app: " + *error);
  }
  if (impl_->setup) {
    std::optional<std::string> error;
    try {
      error = impl_->setup(*this);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (error) core::stop("Failed to setup app: error encountered during setup hook: " + *error);
  }
  if (impl_->on_event) impl_->on_event(*this, RunEvent::Ready);
  if (!impl_->windows.empty()) gtk_main();
  if (impl_->on_event) impl_->on_event(*this, RunEvent::Exit);
  std::fflush(nullptr);
  // Static destructors could race threads that still run (the engine's reader).
  std::_Exit(0);
}

}  // namespace tessik::shell
