#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/services/Device.h"

namespace engine {

// The user's language as a lower-case ISO 639 code, looked up the way gettext does: the first
// non-empty entry of the colon-separated LANGUAGE, then LC_ALL, LC_MESSAGES and LANG. Empty or
// unusable values are skipped; the C and POSIX locales mean "en", as does finding nothing.
// getenv is the lookup to use (std::getenv for real runs); it returns nullptr for an unset name.
std::string LanguageFromEnvironment(const std::function<const char*(const char*)>& getenv);

// RuRU for "ru", EnUS for every other language.
Culture CultureFromLanguage(std::string_view lang);

}  // namespace engine
