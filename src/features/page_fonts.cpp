#include "features/page_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tessik::features {
namespace {

struct FreeTypeDone {
  void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const noexcept { FT_Done_Face(face); }
};

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value >> 16);
  put16(out, value & 0xffff);
}

std::uint32_t checksum(const std::vector<std::uint8_t>& table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) word = word << 8 | (i + j < table.size() ? table[i + j] : 0);
    sum += word;
  }
  return sum;
}

// The font as a plain OpenType file. The page's fonts are WOFF2, whose tables are
// compressed; HarfBuzz, which shapes the host's text, reads the tables as they stand
// in the file, so it would find no glyphs. FreeType reads WOFF2 and gives each table
// back as it is, to be written out with the table directory of an ordinary font.
struct PlainFont {
  std::vector<std::uint8_t> bytes;
  std::optional<double> optical_size;  // the default of its optical size axis, if it has one
};

std::optional<double> default_optical_size(FT_Library library, FT_Face face) {
  FT_MM_Var* axes = nullptr;
  if (!FT_HAS_MULTIPLE_MASTERS(face) || FT_Get_MM_Var(face, &axes) != 0) return std::nullopt;
  std::optional<double> size;
  for (FT_UInt i = 0; i < axes->num_axis; ++i) {
    if (axes->axis[i].tag == FT_MAKE_TAG('o', 'p', 's', 'z')) size = axes->axis[i].def / 65536.0;
  }
  FT_Done_MM_Var(library, axes);
  return size;
}

std::optional<PlainFont> plain_font(const std::vector<std::uint8_t>& bytes) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return std::nullopt;
  const std::unique_ptr<FT_LibraryRec_, FreeTypeDone> library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Memory_Face(library.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &raw_face) != 0) {
    return std::nullopt;
  }
  const std::unique_ptr<FT_FaceRec_, FaceDone> face(raw_face);
  FT_ULong count = 0;
  if (FT_Sfnt_Table_Info(face.get(), 0, nullptr, &count) != 0 || count == 0 || count > 1000) return std::nullopt;
  struct Table {
    FT_ULong tag;
    std::vector<std::uint8_t> data;
  };
  std::vector<Table> tables;
  bool outlines_in_cff = false;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_ULong tag = 0, length = 0;
    if (FT_Sfnt_Table_Info(face.get(), i, &tag, &length) != 0) return std::nullopt;
    std::vector<std::uint8_t> data(length);
    if (length > 0 && FT_Load_Sfnt_Table(face.get(), tag, 0, data.data(), &length) != 0) return std::nullopt;
    outlines_in_cff =
        outlines_in_cff || tag == FT_MAKE_TAG('C', 'F', 'F', ' ') || tag == FT_MAKE_TAG('C', 'F', 'F', '2');
    tables.push_back({tag, std::move(data)});
  }
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  std::uint32_t power = 1, log = 0;
  while (power * 2 <= tables.size()) {
    power *= 2;
    ++log;
  }
  std::vector<std::uint8_t> font;
  put32(font, outlines_in_cff ? FT_MAKE_TAG('O', 'T', 'T', 'O') : 0x00010000);
  put16(font, static_cast<std::uint32_t>(tables.size()));
  put16(font, power * 16);
  put16(font, log);
  put16(font, static_cast<std::uint32_t>(tables.size()) * 16 - power * 16);
  std::size_t offset = font.size() + tables.size() * 16;
  for (const Table& table : tables) {
    put32(font, static_cast<std::uint32_t>(table.tag));
    put32(font, checksum(table.data));
    put32(font, static_cast<std::uint32_t>(offset));
    put32(font, static_cast<std::uint32_t>(table.data.size()));
    offset += (table.data.size() + 3) & ~std::size_t(3);
  }
  for (const Table& table : tables) {
    font.insert(font.end(), table.data.begin(), table.data.end());
    font.resize((font.size() + 3) & ~std::size_t(3), 0);
  }
  return PlainFont{std::move(font), default_optical_size(library.get(), face.get())};
}

// The file's bytes in an anonymous file of this process, named by its /proc path; -1
// when it cannot be made.
int memory_file(const std::vector<std::uint8_t>& bytes) {
  const int fd = memfd_create("tessik-font", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  return fd;
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The family that fontconfig names the file's first face by; empty when it reads no font.
std::string family_of(const std::string& path) {
  int faces = 0;
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces);
  if (!pattern) return {};
  FcChar8* family = nullptr;
  std::string name;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) name = reinterpret_cast<char*>(family);
  FcPatternDestroy(pattern);
  return name;
}

}  // namespace

PageFonts::~PageFonts() {
  for (const int fd : files_) close(fd);
}

bool PageFonts::add(const assets::AssetTable& table, const std::vector<std::string>& paths) {
  bool added = false;
  for (const std::string& path : paths) {
    if (!paths_.insert(path).second) continue;
    const auto packed = assets::get(table, path);
    const auto font = packed ? plain_font(*packed) : std::nullopt;
    if (!font) continue;
    const int fd = memory_file(font->bytes);
    if (fd < 0) continue;
    const std::string file = fd_path(fd);
    const std::string family = family_of(file);
    if (family.empty() ||
        !FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str()))) {
      close(fd);
      continue;
    }
    files_.push_back(fd);
    if (!optical_size_) optical_size_ = font->optical_size;
    if (std::find(families_.begin(), families_.end(), family) == families_.end()) families_.push_back(family);
    added = true;
  }
  // Pango keeps what it found of the fonts before: it looks again.
  if (added) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
  return added;
}

}  // namespace tessik::features
