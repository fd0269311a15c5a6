/*
 * Judges an address by its characters alone: one pass refuses blanks and control bytes, then the
 * scheme and the character after it decide.
 */
#include "platform/desktop/WebUrl.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

bool IsWebUrl(std::string_view url) {
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view rest = url.substr(colon + 3);
    return (scheme == "http" || scheme == "https") && !rest.empty() &&
           rest.find_first_of("/?#") != 0;
}

}  // namespace engine
