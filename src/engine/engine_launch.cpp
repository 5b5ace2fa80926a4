#include "engine/engine_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <vector>

#include "engine/os_error.h"

namespace tessik::engine {

namespace {

// Joins like a path: nothing is added to an empty base, no doubled "/".
std::string join_path(const std::string& base, std::string_view tail) {
  if (base.empty()) return std::string(tail);
  return base.ends_with('/') ? base + std::string(tail) : base + "/" + std::string(tail);
}

// One of the engine's standard streams: a connected pair of Unix sockets
// rather than a pipe. Any process of the same user can open a pipe's end
// again through /proc/<pid>/fd, and so write requests into the engine's input
// or read its answers; a socket cannot be opened that way.
struct Stream {
  UniqueFd host;
  UniqueFd engine;
};

// Both ends are close-on-exec, so that no later engine inherits them.
std::optional<Stream> make_stream() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  return Stream{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// The standard streams and signal state of the engine, released on scope exit.
class SpawnSetup {
 public:
  SpawnSetup(int input, int output) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
    // Descriptors that other parts of the host opened without close-on-exec
    // must not leak into the engine and the programs it runs.
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);

    // The host ignores SIGPIPE; the engine gets the default action back.
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  int spawn(pid_t& pid, const std::string& program, char* const argv[], char* const envp[]) const {
    return posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv, envp);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Runs `name` from the first PATH entry that has it, as execvp would, but from
// the environment snapshot: the live environment is not read off the main thread.
int spawn_from_path(const SpawnSetup& setup, pid_t& pid, const std::string& name, const Environment& host,
                    char* const argv[], char* const envp[]) {
  std::string_view path = "/bin:/usr/bin";
  for (const auto& [variable, value] : host) {
    if (variable == "PATH") path = value;
  }
  bool denied = false;
  while (true) {
    const auto colon = path.find(':');
    const auto entry = path.substr(0, colon);
    const int error = setup.spawn(pid, join_path(std::string(entry.empty() ? "." : entry), name), argv, envp);
    if (error == EACCES) {
      denied = true;
    } else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV && error != ETIMEDOUT) {
      return error;
    }
    if (colon == std::string_view::npos) return denied ? EACCES : ENOENT;
    path.remove_prefix(colon + 1);
  }
}

std::vector<std::string> environment_strings(const Environment& env) {
  std::vector<std::string> strings;
  strings.reserve(env.size());
  for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
  return strings;
}

std::vector<char*> pointer_list(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::variant<LaunchedEngine, LaunchError> spawn_runner(const LaunchContext& context,
                                                       const std::optional<std::string>& last_exit) {
  const std::string resource_dir = context.resource_dir ? context.resource_dir().value_or("") : "";
  const std::string node_dir = join_path(resource_dir, "node/bin");
  const std::string packaged_node = join_path(node_dir, "node");
  struct stat info;
  const bool packaged = ::stat(packaged_node.c_str(), &info) == 0;

  std::vector<std::string> arguments = {packaged ? packaged_node : "node",
                                        join_path(resource_dir, "runner/kernel.mjs")};
  std::vector<std::string> environment = environment_strings(
      engine_environment(context.host_environment, packaged ? std::optional(node_dir) : std::nullopt, last_exit));
  const auto argv = pointer_list(arguments);
  const auto envp = pointer_list(environment);

  auto input = make_stream();
  auto output = input ? make_stream() : std::nullopt;
  if (!output) return os_error_text(errno);

  pid_t pid = 0;
  int error = 0;
  {
    const SpawnSetup setup(input->engine.get(), output->engine.get());
    error = packaged ? setup.spawn(pid, packaged_node, argv.data(), envp.data())
                     : spawn_from_path(setup, pid, "node", context.host_environment, argv.data(), envp.data());
  }
  if (error != 0) return os_error_text(error);

  // kernel_send bounds its wait for room in the socket, so the host's end
  // never blocks; the engine's end is a socket of its own and stays blocking.
  ::fcntl(input->host.get(), F_SETFL, ::fcntl(input->host.get(), F_GETFL) | O_NONBLOCK);
  return LaunchedEngine{Runner{ChildProcess(pid), std::move(input->host)}, std::move(output->host)};
}

}  // namespace tessik::engine
