#pragma once

#include <string>
#include <string_view>

namespace engine {

// The browser's preferred language as a lower-case ISO 639 code ("ru" for "ru-RU"); "en" when the
// browser names none.
std::string BrowserLanguage();

// Opens an http or https url in a new tab with no access back to this page; anything else is
// refused with one error line, so content cannot run script or reach local files through a link.
void OpenUrlInNewTab(std::string_view url);

// Holds the screen awake (Screen Wake Lock) while on; the browser drops the lock whenever the
// page is hidden, so call again when it shows. Quietly does nothing where the API is missing.
void SetWakeLock(bool on);

}  // namespace engine
