#include "app/engine_bridge.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/exit_stop.h"
#include "engine/kernel_send.h"
#include "engine/setup.h"

namespace tessik::app {
namespace {

void kernel_send_command(shell::App& app, const shell::Invocation& call, shell::Reply reply) {
  const auto line = call.args.find("line");
  if (line == call.args.end() || !line->is_string()) {
    reply.reject("kernel_send needs the argument line, a string");
    return;
  }
  const auto kernel = app.state<engine::Kernel>();
  if (!kernel) {
    reply.reject("the engine is not running");
    return;
  }
  if (auto failure = engine::kernel_send(*kernel, line->get_ref<const std::string&>())) {
    reply.reject(*failure);
  } else {
    reply.resolve();
  }
}

std::optional<std::string> setup_runner(shell::App& app, const engine::Environment& environment) {
  // The app lives until the process ends, so the reader thread may keep a reference.
  engine::LaunchContext launch{[&app] { return std::optional(app.resource_dir().string()); }, environment};
  auto emit = [&app](std::string line) { app.emit("kernel", nlohmann::json(std::move(line)).dump()); };
  // The engine serves its tabs' lines in turns: while the page is behind, they wait
  // there, and a quiet tab's line is not queued here behind a busy tab's backlog.
  auto pace = [&app] { app.wait_for_room(); };
  auto result = engine::setup_runner(std::move(launch), std::move(emit), std::move(pace));
  if (auto* error = std::get_if<engine::LaunchError>(&result)) return *error;
  app.manage(std::get<std::shared_ptr<engine::Kernel>>(std::move(result)));
  return std::nullopt;
}

}  // namespace

void add_engine_bridge(shell::Builder& builder) {
  engine::ignore_sigpipe();
  builder.command("kernel_send", kernel_send_command)
      .setup([environment = engine::capture_environment(environ)](shell::App& app) {
        return setup_runner(app, environment);
      });
}

void stop_runner_on_exit(shell::App& app, shell::RunEvent event) {
  if (event != shell::RunEvent::Exit) return;
  if (const auto kernel = app.state<engine::Kernel>()) engine::stop_runner(*kernel);
}

}  // namespace tessik::app
