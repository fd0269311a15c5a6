/*
 * Asks the page's JavaScript for the browser's language and has it open links in new tabs. The
 * language text crosses over in a buffer the script allocates and the C++ side copies and frees.
 */
#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/desktop/UrlOpener.h"

// clang-format off
EM_JS(char*, rollpaint_browser_language, (), {
    var language = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    var size = lengthBytesUTF8(language) + 1;
    var text = _malloc(size);
    stringToUTF8(language, text, size);
    return text;
});

EM_JS(void, rollpaint_open_tab, (const char* url, int length), {
    window.open(UTF8ToString(url, length), "_blank", "noopener");
});

// clang-format on

namespace engine {

std::string BrowserLanguage() {
    char* text = rollpaint_browser_language();
    std::string tag(text);
    std::free(text);
    // Without a separator find_first_of gives npos and the whole tag stays: "pt-BR" becomes "pt",
    // "ru" stays "ru".
    std::string code = tag.substr(0, tag.find_first_of("-_"));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return code.empty() ? "en" : code;
}

void OpenUrlInBrowser(std::string_view url) {
    rollpaint_open_tab(url.data(), static_cast<int>(url.size()));
}

}  // namespace engine
