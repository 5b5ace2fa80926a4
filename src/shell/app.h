// Our desktop shell over GTK 3 and WebKitGTK 4.1: the application builder, the event
// loop, page commands, host-to-page events and a state registry.
//
// Start-up, as the host uses it:
//
//   shell::Builder builder;
//   builder.command("kernel_send", handler)   // the program's own page commands
//          .setup(setup_step)                 // runs once when the loop is ready
//          .window_feature(make_feature)      // the program's own part of each window
//          .plugin(...);
//   auto app = builder.build(std::move(context));   // error text on failure
//   app.value->run(on_run_event);                   // never returns
//
// Threads: everything here runs on the main thread, except `emit`, `manage`, `state`
// and `resource_dir`, which any thread may call.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/config_record.h"

namespace tessik::shell {

class App;

enum class RunEvent {
  Ready,          // the window exists, its page is loading and the setup step has run
  ExitRequested,  // the last window is gone; the loop is about to end
  Exit,           // the last event: the loop has ended; the process ends right after
};

// The answer to one page command: resolve or reject, at most once; later calls do
// nothing. A reply dropped without an answer rejects the call, so no page call waits
// for ever. May be moved to another thread, but must be answered on the main thread.
class Reply {
 public:
  struct Sink {
    virtual ~Sink() = default;
    virtual void resolve(const nlohmann::json& value) = 0;
    virtual void reject(std::string_view message) = 0;
  };

  explicit Reply(std::unique_ptr<Sink> sink) : sink_(std::move(sink)) {}
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&&) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve(const nlohmann::json& value = nullptr);
  void reject(std::string_view message);
  bool answered() const noexcept { return !sink_; }

 private:
  std::unique_ptr<Sink> sink_;
};

// One page command as it reaches a handler.
struct Invocation {
  std::string command;  // "kernel_send", "plugin:window|minimize", ...
  nlohmann::json args;  // always an object
  std::string window;   // the label of the calling window
};

// Called on the main thread. The reply is the handler's: a handler that throws after
// taking it leaves the call rejected as unanswered (see `guarded`).
using CommandHandler = std::function<void(App& app, const Invocation& call, Reply reply)>;

// A handler that answers through `reply` (or moves it away to answer later); a throw
// before it answered rejects the call with the exception's text.
CommandHandler guarded(std::function<void(App& app, const Invocation& call, Reply& reply)> body);

// Gives nothing on success, or the error's text.
using SetupStep = std::function<std::optional<std::string>(App& app)>;

using RunEventCallback = std::function<void(App& app, RunEvent event)>;

// A part of the program's own that every window gets (shell/window_feature.h).
class WindowHandle;
class WindowFeature;
using WindowFeatureFactory = std::function<std::shared_ptr<WindowFeature>(WindowHandle window)>;

// A named set of commands served as "plugin:<name>|<command>".
struct Plugin {
  std::string name;
  std::map<std::string, CommandHandler> commands;
};

struct Options {
  // Test builds only: accept WebDriver sessions (WebKitWebDriver) for the window.
  bool automation = false;
  // Test builds only: where the engine is looked for instead of beside the executable.
  std::optional<std::filesystem::path> resource_dir;
  // Test builds only: a folder through which whole-program tests see what WebDriver
  // cannot: the host's own widgets, and the page after its process ended, which ends
  // WebDriver's session with it.
  std::optional<std::filesystem::path> seam_dir;
};

struct BuildResult;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;

  // A page command of the program's own (no "plugin:" prefix).
  Builder& command(std::string name, CommandHandler handler);
  Builder& plugin(Plugin plugin);
  // Made for each window once its view exists, in the order given.
  Builder& window_feature(WindowFeatureFactory make);
  Builder& setup(SetupStep step);
  Builder& options(Options options);

  // Initialises GTK (no display is an error) and the web context, and registers the
  // app's scheme. The builder is used up.
  BuildResult build(core::AppContext context);

 private:
  friend class App;
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Creates the configured windows, runs the setup step, then the event loop; ends the
  // process with the loop's exit status. A window that cannot be made or a failing setup
  // step stops the program: "Failed to setup app: <error>" and status 101.
  [[noreturn]] void run(RunEventCallback on_event);

  // Sends an event to every page that listens to it. `payload_json` is one JSON text
  // (for a string payload: its JSON string literal). Any thread; never waits for the
  // main thread. Events reach the page in the order of the calls.
  void emit(std::string_view event, std::string payload_json);
  // Waits while the events not yet sent to the page come to two of the batches the page
  // is given at a time: a source faster than the page waits here instead of piling up
  // events. Any thread but the main one, which sends them.
  void wait_for_room();

  // The state registry: one shared value per type for the whole run. Any thread.
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(state_mutex_);
    states_.try_emplace(std::type_index(typeid(T)), std::move(value));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(state_mutex_);
    const auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // The directory that holds the program's resources (the engine under runner/): the
  // executable's own directory. Empty when it cannot be found. Any thread.
  std::filesystem::path resource_dir() const;

  const core::AppContext& context() const noexcept;
  const Options& options() const noexcept;

  // The shell's inner parts, for its own translation units.
  struct Impl;
  Impl& impl() noexcept { return *impl_; }

 private:
  friend class Builder;
  explicit App(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  mutable std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

struct BuildResult {
  std::unique_ptr<App> app;  // set on success
  std::string error;         // the reason otherwise
};

}  // namespace tessik::shell
