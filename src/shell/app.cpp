/*
 * Builder gathers commands, plugins, window feature factories, a setup step and options in a
 * heap-held Parts. build moves them into an App::Impl once, after process-wide preparation and GTK
 * initialisation; a second build finds Parts gone and fails. App::run creates the configured
 * windows, runs the setup step, reports Ready, runs the GTK loop while a window exists, reports
 * Exit and ends the process without static destructors. Reply holds a sink that is answered at
 * most once, and rejects it when dropped or overwritten unanswered.
 */
#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

#include "core/stop.h"
#include "shell/shell_internal.h"

namespace tessik::shell {

// --- Reply -----------------------------------------------------------------------------

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    // An unanswered call being overwritten is rejected first, so its page call does not wait for
    // ever.
    if (sink_) sink_->reject("the command was not answered");
    sink_ = std::move(other.sink_);
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) sink_->reject("the command was not answered");
}

void Reply::resolve(const nlohmann::json& value) {
  // Moving the sink out first makes any later resolve or reject do nothing and answered() true.
  if (auto sink = std::move(sink_)) sink->resolve(value);
}

void Reply::reject(std::string_view message) {
  if (auto sink = std::move(sink_)) sink->reject(message);
}

CommandHandler guarded(std::function<void(App& app, const Invocation& call, Reply& reply)> body) {
  // The lambda owns the Reply. If body moved it away, the local one is empty and a reject does
  // nothing. If body returned without answering, the destructor rejects it as unanswered.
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
  std::vector<WindowFeatureFactory> window_features;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::command(std::string name, CommandHandler handler) {
  // A second command with the same name replaces the first.
  parts_->commands.insert_or_assign(std::move(name), std::move(handler));
  return *this;
}

Builder& Builder::plugin(Plugin plugin) {
  std::string name = plugin.name;
  // The name is copied first because the plugin itself is moved into the map. A plugin with a name
  // already given replaces the earlier one.
  parts_->plugins.insert_or_assign(std::move(name), std::move(plugin));
  return *this;
}

Builder& Builder::window_feature(WindowFeatureFactory make) {
  parts_->window_features.push_back(std::move(make));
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
  // getrandom may return fewer bytes or fail, so the loop asks again until all 16 are filled.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string hex;
  for (unsigned char b : bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    // High half first, then low: 16 bytes give 32 hex characters.
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

}  // namespace

BuildResult Builder::build(core::AppContext context) {
  // parts_ is reset below, so a used builder answers with this error.
  if (!parts_) return {nullptr, "the builder was used already"};
  // These steps run before gtk_init_check; the two flags they return are stored in the Impl below.
  keep_heap_small();
  keep_page_code_small();
  preload_speech_voice();
  skip_missing_session_bus();
  const bool cpu_rendering = prepare_rendering();
  const bool start_theme = start_without_theme();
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
  // try_emplace keeps a program's own plugin named "window" if one was given.
  impl->plugins.try_emplace("window", window_plugin());  // the shell's own command set
  impl->setup = std::move(parts_->setup);
  impl->window_features = std::move(parts_->window_features);
  impl->bridge_token = random_token();
  impl->cpu_rendering = cpu_rendering;
  impl->start_theme = start_theme;
  parts_.reset();

  std::unique_ptr<App> app(new App(std::move(impl)));
  // The back pointer is set before the Impl is handed to anything else.
  app->impl_->app = app.get();
  app->impl_->web_context = make_web_context(*app->impl_);
  // On failure the App is destroyed as it leaves scope.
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

const Options& App::options() const noexcept { return impl_->options; }

Window* App::Impl::window(std::string_view label) {
  for (auto& w : windows) {
    // The first window with the label wins; no match gives nullptr.
    if (w->label == label) return w.get();
  }
  return nullptr;
}

std::filesystem::path App::resource_dir() const {
  // The option takes precedence; otherwise /proc/self/exe gives the executable's path, and a
  // failed read gives an empty path.
  if (impl_->options.resource_dir) return *impl_->options.resource_dir;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

void App::run(RunEventCallback on_event) {
  impl_->on_event = std::move(on_event);
  for (const core::WindowConfig& config : impl_->context.config.windows) {
    if (!config.create) continue;
    // The first window that fails stops the program; windows marked not to be created are skipped.
    if (auto error = create_window(*impl_, config)) core::stop("Failed to setup app: " + *error);
  }
  if (impl_->setup) {
    std::optional<std::string> error;
    // An exception thrown by setup ends the same way as an error it returns.
    try {
      error = impl_->setup(*this);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (error) core::stop("Failed to setup app: error encountered during setup hook: " + *error);
  }
  if (impl_->on_event) impl_->on_event(*this, RunEvent::Ready);
  // With no window, the loop is skipped and Exit follows Ready directly.
  if (!impl_->windows.empty()) gtk_main();
  if (impl_->on_event) impl_->on_event(*this, RunEvent::Exit);
  // _Exit does not flush stdio buffers, so they are flushed here.
  std::fflush(nullptr);
  // Static destructors could race threads that still run (the engine's reader).
  std::_Exit(0);
}

}  // namespace tessik::shell
