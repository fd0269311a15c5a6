/*
 * Finds a keyed text in the table and picks its Russian or English version by the current language
 * setting.
 */
#include "game/ui/LocalizationBase.h"

#include "engine/services/Device.h"
#include "engine/services/Services.h"
#include "game/ui/LocalizationManager.h"

namespace game {

std::optional<std::string> LocalizationBase::GetText(std::string_view key) {
    for (const LocElement& e : Instance()->entries) {
        // The first record with the key wins over later duplicates.
        if (e.key != key) continue;
        LanguageMode mode = LocalizationManager::Instance()->language;
        // The device is asked only in Auto, since UsesRussian ignores this value when a language
        // is forced.
        std::string device =
            mode == LanguageMode::Auto ? engine::Services::GetDevice().SystemLanguage() : "";
        return UsesRussian(mode, device) ? e.rusText : e.engText;
    }
    return std::nullopt;
}

}  // namespace game
