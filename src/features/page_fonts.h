// The page's interface font for the host's own widgets. The page draws with web fonts
// of its own table, which the desktop's fonts do not include: the host hands the same
// files to fontconfig, for its own process alone.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_table.h"

namespace tessik::features {

class PageFonts {
 public:
  PageFonts() = default;
  PageFonts(const PageFonts&) = delete;
  PageFonts& operator=(const PageFonts&) = delete;
  ~PageFonts();

  // Registers each file of `paths` ("/assets/<name>" of the table) not registered yet;
  // a path that the table lacks, or a file that is no font, is passed over. Answers
  // whether any was registered.
  bool add(const assets::AssetTable& table, const std::vector<std::string>& paths);

  // The families of the registered files, in the order they came.
  const std::vector<std::string>& families() const noexcept { return families_; }
  // The optical size at which the browser draws the first family with such an axis:
  // the font's default.
  std::optional<double> optical_size() const noexcept { return optical_size_; }

 private:
  std::set<std::string> paths_;
  std::vector<std::string> families_;
  std::optional<double> optical_size_;
  // Each file is kept in memory, where fontconfig finds it by name for as long as the
  // host draws with it.
  std::vector<int> files_;
};

}  // namespace tessik::features
