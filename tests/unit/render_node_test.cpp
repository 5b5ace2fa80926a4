#include "core/render_node.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tessik::core::has_render_node;

struct NodeCase {
  std::vector<std::string> entries;  // files made in the folder
  bool render_node;
};

TEST(RenderNode, Table) {
  const NodeCase cases[] = {
      {{"card0", "renderD128", "by-path"}, true},
      {{"renderD129"}, true},
      // A display controller without a render node draws nothing itself.
      {{"card0", "by-path"}, false},
      {{}, false},
  };
  for (const NodeCase& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("tessik-dri-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& name : c.entries) std::ofstream(dir / name).put('\n');
    EXPECT_EQ(has_render_node(dir), c.render_node) << testing::PrintToString(c.entries);
    fs::remove_all(dir);
  }
}

TEST(RenderNode, MissingFolder) {
  // Containers and some virtual machines have no /dev/dri at all.
  EXPECT_FALSE(has_render_node(fs::temp_directory_path() / "tessik-no-such-dri-folder"));
}

}  // namespace
