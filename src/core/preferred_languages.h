// The user's preferred languages for the web view, from the locale names GLib derives
// from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessik::core {

// Language tags ("pt-BR", "pt", "en") from locale names in order of preference
// ("pt_BR.UTF-8", "pt_BR", "pt", "C"): names with a codeset or a modifier are left out
// (GLib lists each also without them), as are "C" and "POSIX"; each tag appears once.
std::vector<std::string> preferred_languages(const std::vector<std::string_view>& locale_names);

}  // namespace tessik::core
