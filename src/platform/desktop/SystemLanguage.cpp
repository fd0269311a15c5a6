#include "platform/desktop/SystemLanguage.h"

#include <array>
#include <optional>

namespace engine {
namespace {

// The language code in one locale name such as "ru_RU.UTF-8", "de" or "C.UTF-8"; nullopt when the
// name carries no usable code, so the lookup moves on to the next source.
std::optional<std::string> LanguageOfLocale(std::string_view locale) {
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@-"));
    if (code == "C" || code == "POSIX") return "en";
    if (code.empty()) return std::nullopt;
    std::string lower;
    for (const char c : code) {
        if (c >= 'A' && c <= 'Z') {
            lower += static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            lower += c;
        } else {
            return std::nullopt;
        }
    }
    return lower;
}

}  // namespace

std::string LanguageFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    if (!getenv) return "en";
    if (const char* list = getenv("LANGUAGE"); list != nullptr) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            // Empty entries come from stray colons; unusable ones could never match a catalog.
            if (auto lang = LanguageOfLocale(entry)) return *lang;
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : kNames) {
        const char* value = getenv(name);
        if (value == nullptr || *value == '\0') continue;
        if (auto lang = LanguageOfLocale(value)) return *lang;
    }
    return "en";
}

Culture CultureFromLanguage(std::string_view lang) {
    return lang == "ru" ? Culture::RuRU : Culture::EnUS;
}

}  // namespace engine
