/*
 * Settles whether texts appear in Russian: a forced language decides alone, Auto goes by the
 * system's code.
 */
#include "game/ui/LocalizationManager.h"

namespace game {

bool UsesRussian(LanguageMode mode, std::string_view systemLanguage) {
    switch (mode) {
    case LanguageMode::Russian: return true;
    case LanguageMode::English: return false;
    case LanguageMode::Auto: break;
    }
    // An exact match: "ru" passes, "ru-RU" does not.
    return systemLanguage == "ru";
}

}  // namespace game
