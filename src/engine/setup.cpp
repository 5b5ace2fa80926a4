/*
 * Spawns the first engine with no last exit to pass on and moves its runner into a shared Kernel,
 * which the reader thread also holds from then on.
 */
#include "engine/setup.h"

#include "engine/output_reader.h"

namespace tessik::engine {

std::variant<std::shared_ptr<Kernel>, LaunchError> setup_runner(LaunchContext launch, EmitLine emit, PaceReads pace) {
  auto launched = spawn_runner(launch, std::nullopt);
  // A launch error is returned unchanged, and no kernel or reader is created for it.
  if (auto* error = std::get_if<LaunchError>(&launched)) {
    return std::move(*error);
  }
  auto& engine = std::get<LaunchedEngine>(launched);
  auto kernel = std::make_shared<Kernel>(std::move(engine.runner));
  start_reader(ReaderClosure{kernel, std::move(launch), std::move(engine.output), std::move(emit), std::move(pace)});
  return kernel;
}

}  // namespace tessik::engine
