/*
 * Runs spawn_runner against shell scripts, a link to the shipped node and a probe program standing
 * in for node. Checks what the engine sees: its program, argument, PATH, APPDIR and last exit,
 * open descriptors and SIGPIPE handling. Failure cases check the error text and that no descriptor
 * is left open, and one case checks that the engine's streams cannot be reopened through /proc.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "engine/engine_launch.h"
#include "fake_engine.h"

namespace tessik::engine {
namespace {

using testing::launch_from;
using testing::packaged_node;
using testing::TempDir;
using testing::write_script;

// Everything the engine writes until it ends; the engine is reaped afterwards.
std::string output_of(std::variant<LaunchedEngine, LaunchError> launched) {
  auto* engine = std::get_if<LaunchedEngine>(&launched);
  // A launch failure becomes text, so each test compares one string.
  if (engine == nullptr) return "launch failed: " + std::get<LaunchError>(launched);
  // Reads until end of file, which comes once every holder of the engine's output end has closed
  // it.
  std::string output;
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(engine->output.get(), buffer, sizeof buffer)) > 0) output.append(buffer, count);
  stop_child(engine->runner.child, std::chrono::seconds(5));
  return output;
}

std::size_t open_descriptor_count() {
  std::size_t count = 0;
  // Counts every entry, including . and .. and the listing's own descriptor; only the difference
  // between two counts matters.
  DIR* listing = opendir("/proc/self/fd");
  while (readdir(listing) != nullptr) ++count;
  closedir(listing);
  return count;
}

// One line of a marker, the first argument, PATH, APPDIR and TESSIK_LAST_EXIT joined by '|', so
// one comparison shows how node was started.
const char* kReport = R"(echo "$MARK|$1|$PATH|$APPDIR|$TESSIK_LAST_EXIT")";

TEST(SpawnRunner, RunsThePackagedNodeWithItsDirectoryLastOnPath) {
  TempDir resources;
  write_script(packaged_node(resources.path()), std::string("MARK=packaged\n") + kReport);
  const auto dir = resources.path().string();
  // Expected: argument <dir>/runner/kernel.mjs, the host PATH with <dir>/node/bin appended, APPDIR
  // empty, and the given last exit exported.
  EXPECT_EQ(output_of(spawn_runner(launch_from(dir, {{"PATH", "/usr/bin:/bin"}}), "exit status: 7")),
            "packaged|" + dir + "/runner/kernel.mjs|/usr/bin:/bin:" + dir + "/node/bin||exit status: 7\n");
}

TEST(SpawnRunner, GivesTheShippedNodeItsOwnFolderAsTheLastPathEntry) {
  // SHIPPED_NODE_DIR is a build-time path; the failure message says how to create it.
  ASSERT_TRUE(std::filesystem::exists(SHIPPED_NODE_DIR "/bin/node")) << "make build lays out " SHIPPED_NODE_DIR;
  TempDir resources;
  const auto dir = resources.path().string();
  std::filesystem::create_directory_symlink(SHIPPED_NODE_DIR, resources.path() / "node");
  std::filesystem::create_directory(resources.path() / "runner");
  std::ofstream(resources.path() / "runner" / "kernel.mjs")
      << "console.log(`${process.execPath}|${process.env.PATH}|${process.argv[1]}`)\n";

  // The expected PATH entry stays <dir>/node/bin, the linked folder, while execPath names the
  // binary under SHIPPED_NODE_DIR.
  EXPECT_EQ(
      output_of(spawn_runner(launch_from(dir, {{"PATH", "/usr/bin:/bin"}}), std::nullopt)),
      std::string(SHIPPED_NODE_DIR) + "/bin/node|/usr/bin:/bin:" + dir + "/node/bin|" + dir + "/runner/kernel.mjs\n");
}

TEST(SpawnRunner, TakesNodeFromTheHostPathWhenNoneIsPackaged) {
  TempDir resources;
  TempDir bin;
  write_script(bin.path() / "node", std::string("MARK=path\n") + kReport);
  const auto dir = resources.path().string();
  const std::string path = "/nowhere:" + bin.path().string() + ":/usr/bin:/bin";
  const Environment host = {{"PATH", path}, {"APPDIR", "/tmp/.mount_ab"}, {"TESSIK_LAST_EXIT", "inherited"}};

  // A dangling link is no packaged node.
  std::filesystem::create_directories(packaged_node(dir).parent_path());
  // With the packaged path unusable, node is found in the host PATH past /nowhere, and the
  // environment passes unfiltered, APPDIR and the inherited last exit included.
  std::filesystem::create_symlink(dir + "/missing", packaged_node(dir));
  EXPECT_EQ(output_of(spawn_runner(launch_from(dir, host), std::nullopt)),
            "path|" + dir + "/runner/kernel.mjs|" + path + "|/tmp/.mount_ab|inherited\n");
}

TEST(SpawnRunner, UsesPathsRelativeToTheWorkingDirectoryWithoutAResourceDirectory) {
  TempDir work;
  write_script(packaged_node(work.path()), std::string("MARK=relative\n") + kReport);
  const auto previous = std::filesystem::current_path();
  // Changes the process-wide working directory; it is restored before the expectation runs.
  std::filesystem::current_path(work.path());
  const LaunchContext context{[] { return std::optional<std::string>(); }, {{"PATH", "/usr/bin:/bin"}}};
  const auto output = output_of(spawn_runner(context, std::nullopt));
  std::filesystem::current_path(previous);
  EXPECT_EQ(output, "relative|runner/kernel.mjs|/usr/bin:/bin:node/bin||\n");
}

TEST(SpawnRunner, ReportsTheSystemErrorAndLeavesNoDescriptorBehind) {
  const struct {
    const char* name;
    void (*prepare)(const std::filesystem::path& resources);
    const char* error;
  } cases[] = {
      {"no node anywhere", [](const std::filesystem::path&) {}, "No such file or directory (os error 2)"},
      {"the packaged node is a directory",
       [](const std::filesystem::path& dir) { std::filesystem::create_directories(packaged_node(dir)); },
       "Permission denied (os error 13)"},
      {"the packaged node cannot be executed",
       [](const std::filesystem::path& dir) {
         write_script(packaged_node(dir), "exit 0");
         std::filesystem::permissions(packaged_node(dir), std::filesystem::perms::owner_read);
       },
       "Permission denied (os error 13)"},
  };
  for (const auto& test : cases) {
    TempDir resources;
    TempDir empty_bin;
    test.prepare(resources.path());
    const auto before = open_descriptor_count();
    const auto launched =
        spawn_runner(launch_from(resources.path(), {{"PATH", empty_bin.path().string()}}), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<LaunchError>(launched)) << test.name;
    EXPECT_EQ(std::get<LaunchError>(launched), test.error) << test.name;
    // Equal counts mean every descriptor made for the failed launch was closed again.
    EXPECT_EQ(open_descriptor_count(), before) << test.name;
  }
}

TEST(SpawnRunner, GivesTheEngineStreamsThatNoOtherProcessCanOpen) {
  TempDir resources;
  write_script(packaged_node(resources.path()), "exec sleep 30");
  auto launched = spawn_runner(launch_from(resources.path()), std::nullopt);
  auto* engine = std::get_if<LaunchedEngine>(&launched);
  ASSERT_NE(engine, nullptr);
  const std::string streams = "/proc/" + std::to_string(engine->runner.child.pid()) + "/fd/";
  // Writing requests into its input, reading its answers from its output.
  for (const auto& [stream, mode] : {std::pair{"0", O_WRONLY}, std::pair{"1", O_RDONLY}}) {
    // Opening a /proc descriptor link fails with ENXIO for a socket, whereas a pipe or file could
    // be reopened this way.
    const int opened = ::open((streams + stream).c_str(), mode | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(opened, -1) << "descriptor " << stream;
    EXPECT_EQ(errno, ENXIO) << "descriptor " << stream;
    if (opened >= 0) ::close(opened);
  }
  // A zero grace ends the sleeping engine at once and reaps it.
  stop_child(engine->runner.child, std::chrono::milliseconds(0));
}

TEST(SpawnRunner, PassesOnlyTheStandardStreamsAndTheDefaultSigpipe) {
  // An ignored SIGPIPE survives exec, so the engine only sees the default if spawn_runner resets
  // it.
  std::signal(SIGPIPE, SIG_IGN);
  // Without close-on-exec this descriptor would reach the engine unless spawn_runner closes it;
  // the probe must list only 0, 1 and 2.
  const int stray = ::open("/dev/null", O_RDONLY);  // not close-on-exec on purpose
  ASSERT_GE(stray, 3);
  TempDir resources;
  std::filesystem::create_directories(packaged_node(resources.path()).parent_path());
  std::filesystem::create_symlink(ENGINE_PROBE, packaged_node(resources.path()));

  EXPECT_EQ(output_of(spawn_runner(launch_from(resources.path()), std::nullopt)), "fds: 0 1 2 sigpipe: default\n");
  ::close(stray);
}

}  // namespace
}  // namespace tessik::engine
