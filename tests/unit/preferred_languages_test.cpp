#include "core/preferred_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using tessik::core::preferred_languages;

struct LanguageCase {
  std::vector<std::string_view> names;
  std::vector<std::string> tags;
};

TEST(PreferredLanguages, Table) {
  const LanguageCase cases[] = {
      // LANGUAGE=pt_BR with LANG=C.UTF-8, as GLib lists it.
      {{"pt_BR", "pt", "C"}, {"pt-BR", "pt"}},
      // LANG=ja_JP.UTF-8: the codeset variants are left out.
      {{"ja_JP.UTF-8", "ja_JP", "ja.UTF-8", "ja", "C"}, {"ja-JP", "ja"}},
      // A list in LANGUAGE keeps its order; a repeated language appears once.
      {{"es", "zh_CN", "zh", "es", "C"}, {"es", "zh-CN", "zh"}},
      {{"de_DE@euro", "de_DE", "de@euro", "de", "C"}, {"de-DE", "de"}},
      // Only the C locale: nothing, so the web view keeps its own default.
      {{"C.UTF-8", "C"}, {}},
      {{"POSIX", ""}, {}},
      {{}, {}},
  };
  for (const LanguageCase& c : cases) {
    std::string names;
    for (std::string_view name : c.names) names.append(name).append(" ");
    EXPECT_EQ(preferred_languages(c.names), c.tags) << names;
  }
}

}  // namespace
