// Whether the machine has a GPU to draw with.
#pragma once

#include <filesystem>

namespace tessik::core {

// True when `dri_dir` (the kernel's /dev/dri) holds a DRM render node ("renderD128"): a
// GPU that any process may render with. Without one, OpenGL is Mesa's software
// rasterizer.
bool has_render_node(const std::filesystem::path& dri_dir);

}  // namespace tessik::core
