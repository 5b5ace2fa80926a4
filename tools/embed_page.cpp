// embed-page <built page directory> <output directory>
//
// Turns the built page into the program's embedded file table: every file compressed
// into one Brotli stream (quality 11), placed by a perfect hash, with the content-security
// hashes of the scripts. Writes page_table.cpp (the table) and page_blob.bin (the streams,
// linked in with .incbin). A file is rewritten only when its content changes, and the
// compression is skipped when neither the page nor this program changed, so a build
// without page changes costs one read of the page.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "html_scripts.h"
#include "perfect_hash_builder.h"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string key;  // "/" + path relative to the page directory
  std::string bytes;
  std::string compressed;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_if_changed(const fs::path& p, const std::string& content) {
  std::error_code ec;
  if (fs::exists(p, ec) && read_file(p) == content) return;
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, p);
}

std::string sha256_hex(const std::string& data) {
  gchar* hex =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(data.data()), data.size());
  std::string out(hex);
  g_free(hex);
  return out;
}

std::string sha256_source(const std::string& data) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(data.data()), data.size());
  guint8 digest[32];
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return out;
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

void compress_all(std::vector<File>& files) {
  std::atomic<std::size_t> next{0};
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < files.size();) files[i].compressed = compress(files[i].bytes);
    });
  }
  for (auto& t : pool) t.join();
}

// A C++ string literal of any bytes: printable ASCII as it is, the rest as octal escapes
// (always three digits, so a following digit cannot join the escape).
std::string literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string hex64(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llxULL", static_cast<unsigned long long>(v));
  return buf;
}

std::string generate(std::vector<File>& files, std::string& blob) {
  std::vector<std::string> script_hashes;
  std::map<std::string, std::vector<std::string>> page_hashes;  // html key -> sources
  for (const File& f : files) {
    if (ends_with(f.key, ".js") || ends_with(f.key, ".mjs")) script_hashes.push_back(sha256_source(f.bytes));
    if (ends_with(f.key, ".html")) {
      auto& list = page_hashes[f.key];
      for (const std::string& script : tessik::tools::inline_scripts(f.bytes)) list.push_back(sha256_source(script));
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  }
  std::sort(script_hashes.begin(), script_hashes.end());
  script_hashes.erase(std::unique(script_hashes.begin(), script_hashes.end()), script_hashes.end());

  std::vector<std::string> keys;
  for (const File& f : files) keys.push_back(f.key);
  std::vector<std::string> page_keys;
  for (const auto& [k, v] : page_hashes) page_keys.push_back(k);
  // The table holds both maps under one hash key, so both are placed with it.
  const auto layouts = tessik::tools::build_perfect_hashes({keys, page_keys});
  const tessik::tools::PerfectHashLayout& layout = layouts[0];
  const tessik::tools::PerfectHashLayout& page_layout = layouts[1];

  // The streams' bytes and the NUL that the embedding adds: with its bound known, an
  // address inside the blob is a constant expression for every compiler.
  std::size_t blob_size = 1;
  for (const File& f : files) blob_size += f.compressed.size();

  std::ostringstream o;
  o << "// Generated by tools/embed_page.cpp from the built page; do not edit.\n"
    << "#include \"app/page_table.h\"\n\n"
    << "extern \"C\" const std::uint8_t tessik_page_blob[" << blob_size << "];\n\n"
    << "namespace {\n\nusing namespace tessik::assets;\n\n";

  o << "constexpr Displacement kFileDisplacements[] = {\n";
  for (auto d : layout.displacements) o << "    {" << d.d0 << "u, " << d.d1 << "u},\n";
  if (layout.displacements.empty()) o << "    {0u, 0u},\n";
  o << "};\n\n";

  o << "constinit const AssetEntry kFiles[] = {\n";
  std::size_t total_raw = 0;
  for (std::size_t slot : layout.slots) {
    const File& f = files[slot];
    o << "    {" << literal(f.key) << ", {tessik_page_blob + " << blob.size() << ", " << f.compressed.size()
      << "}},  // " << f.bytes.size() << " bytes\n";
    blob += f.compressed;
    total_raw += f.bytes.size();
  }
  if (layout.slots.empty()) o << "    {\"\", {}},\n";
  o << "};\n\n";

  o << "constexpr HashSource kScriptHashes[] = {\n";
  for (const auto& h : script_hashes) o << "    {HashKind::Script, " << literal(h) << "},\n";
  if (script_hashes.empty()) o << "    {HashKind::Script, \"\"},\n";
  o << "};\n\n";

  std::size_t n = 0;
  for (std::size_t slot : page_layout.slots) {
    o << "constexpr HashSource kPageHashes" << n++ << "[] = {\n";
    for (const auto& h : page_hashes[page_keys[slot]]) o << "    {HashKind::Script, " << literal(h) << "},\n";
    o << "    {HashKind::Script, \"\"},  // end marker, not part of the list\n};\n";
  }
  o << "\nconstexpr Displacement kPageDisplacements[] = {\n";
  for (auto d : page_layout.displacements) o << "    {" << d.d0 << "u, " << d.d1 << "u},\n";
  if (page_layout.displacements.empty()) o << "    {0u, 0u},\n";
  o << "};\n\nconstinit const PageHashes kPages[] = {\n";
  n = 0;
  for (std::size_t slot : page_layout.slots) {
    const std::string& key = page_keys[slot];
    o << "    {" << literal(key) << ", {kPageHashes" << n++ << ", " << page_hashes[key].size() << "}},\n";
  }
  if (page_layout.slots.empty()) o << "    {\"\", {}},\n";
  o << "};\n\n}  // namespace\n\nnamespace tessik::app {\n\n";

  o << "constinit const tessik::assets::AssetTable kEmbeddedPage{\n"
    << "    {" << hex64(layout.hash_key) << ", {kFileDisplacements, " << layout.displacements.size() << "}, {kFiles, "
    << layout.slots.size() << "}},\n"
    << "    {kScriptHashes, " << script_hashes.size() << "},\n"
    << "    {" << hex64(page_layout.hash_key) << ", {kPageDisplacements, " << page_layout.displacements.size()
    << "}, {kPages, " << page_layout.slots.size() << "}},\n"
    << "};\n\n"
    << "// " << files.size() << " files, " << total_raw << " bytes, " << blob.size() << " bytes compressed; "
    << script_hashes.size() << " script hashes.\n"
    << "const tessik::assets::AssetTable& embedded_page() { return kEmbeddedPage; }\n\n"
    << "}  // namespace tessik::app\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 3) {
    std::cerr << "usage: embed-page <built page directory> <output directory>\n";
    return 2;
  }
  const fs::path dist = argv[1];
  const fs::path out = argv[2];
  if (!fs::is_regular_file(dist / "index.html")) {
    std::cerr << "embed-page: " << (dist / "index.html").string() << " is missing: build the page first (make page)\n";
    return 1;
  }

  std::vector<File> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), dist).generic_string();
    files.push_back({"/" + rel, read_file(entry.path()), {}});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });

  // The fingerprint covers every path and byte of the page and this program itself.
  std::string fingerprint_input = read_file("/proc/self/exe");
  for (const File& f : files) fingerprint_input += f.key + '\0' + std::to_string(f.bytes.size()) + '\0' + f.bytes;
  const std::string fingerprint = sha256_hex(fingerprint_input);
  const fs::path stamp = out / "page_table.fingerprint";
  std::error_code ec;
  if (fs::exists(stamp, ec) && fs::exists(out / "page_table.cpp", ec) && fs::exists(out / "page_blob.bin", ec) &&
      read_file(stamp) == fingerprint) {
    return 0;
  }

  compress_all(files);
  std::string blob;
  const std::string source = generate(files, blob);
  write_if_changed(out / "page_blob.bin", blob);
  write_if_changed(out / "page_table.cpp", source);
  write_if_changed(stamp, fingerprint);
  std::size_t raw = 0;
  for (const File& f : files) raw += f.bytes.size();
  std::cout << "embed-page: " << files.size() << " files, " << raw << " bytes -> " << blob.size() << " bytes\n";
  return 0;
} catch (const std::exception& e) {
  std::cerr << "embed-page: " << e.what() << "\n";
  return 1;
}
