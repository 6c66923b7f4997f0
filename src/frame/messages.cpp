/*
 * Picks the language of the texts from four strings; a thin wrapper fetches them from the
 * environment, so the choice itself depends on its arguments alone.
 */
#include "frame/messages.h"

#include <cstdlib>
#include <string_view>

namespace morva {

Language ChooseLanguage(const char* morva_lang, const char* lc_all, const char* lc_messages,
                        const char* lang) {
  if (morva_lang != nullptr) {
    const std::string_view choice = morva_lang;
    if (choice == "de") return Language::kGerman;
    if (choice == "en") return Language::kEnglish;
  }
  // The locale's own order: LC_ALL over LC_MESSAGES over LANG, an empty one not counting.
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value == nullptr || value[0] == '\0') continue;
    // The first value that counts settles it: LC_ALL "C" gives English even when LANG is
    // "de_DE.UTF-8".
    return std::string_view(value).starts_with("de") ? Language::kGerman : Language::kEnglish;
  }
  return Language::kEnglish;
}

Language LanguageFromEnvironment() {
  return ChooseLanguage(std::getenv("MORVA_LANG"), std::getenv("LC_ALL"),
                        std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace morva
