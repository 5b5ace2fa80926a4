// The generator run on tests/fixtures/two-pages: its table, compiled and read by the
// host's own lookup, finds every file and each document's own script hash.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/page_table.h"

namespace {

using tessik::app::embedded_page;

TEST(GeneratedTable, FindsEveryFile) {
  for (const char* path : {"/index.html", "/other.html", "/assets/app-0.js"}) {
    EXPECT_TRUE(tessik::assets::get(embedded_page(), path)) << path;
  }
}

TEST(GeneratedTable, GivesEachDocumentItsOwnInlineScriptHash) {
  const struct {
    const char* path;
    const char* own;
    const char* other;
  } pages[] = {
      {"/index.html", "'sha256-vRxgSDi+S7Y3ZCON7lj1w6ohs3f+iFXKqPeLolS2yNA='",
       "'sha256-VggOa8659MUSXMhwrynRec+g66CXT9WF/yL7hMGvzQU='"},
      {"/other.html", "'sha256-VggOa8659MUSXMhwrynRec+g66CXT9WF/yL7hMGvzQU='",
       "'sha256-vRxgSDi+S7Y3ZCON7lj1w6ohs3f+iFXKqPeLolS2yNA='"},
  };
  for (const auto& page : pages) {
    const auto sources = tessik::assets::csp_hashes(embedded_page(), page.path);
    EXPECT_EQ(sources.size(), embedded_page().script_hashes.size() + 1) << page.path;
    EXPECT_NE(std::find(sources.begin(), sources.end(), page.own), sources.end()) << page.path;
    EXPECT_EQ(std::find(sources.begin(), sources.end(), page.other), sources.end()) << page.path;
  }
}

}  // namespace
