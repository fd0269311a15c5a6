#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Singleton.h"

namespace game {

enum class LanguageMode : std::int32_t { Auto = 0, Russian = 1, English = 2 };

// The language setting: follow the device, or force one language.
class LocalizationManager final : public engine::Singleton<LocalizationManager> {
public:
    LanguageMode language = LanguageMode::Auto;
};

// Whether texts show in Russian under this setting, on a system of this language code.
bool UsesRussian(LanguageMode mode, std::string_view systemLanguage);

}  // namespace game
