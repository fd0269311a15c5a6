#pragma once

#include <string>
#include <string_view>

namespace engine {

// The browser's preferred language as a lower-case ISO 639 code ("ru" for "ru-RU"); "en" when the
// browser names none.
std::string BrowserLanguage();

// OpenUrlInBrowser (platform/desktop/UrlOpener.h) in the browser build opens the url in a new tab
// with no access back to this page. The device hands it only http and https addresses, so content
// cannot run script or reach local files through a link.

}  // namespace engine
