#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Singleton.h"

namespace game {

// One keyed text in both languages.
struct LocElement {
    std::string key;
    std::string rusText;
    std::string engText;
};

// The table of keyed texts.
class LocalizationBase final : public engine::Singleton<LocalizationBase> {
public:
    std::vector<LocElement> entries;

    // The text of key in the current language; nothing when no record has that key.
    static std::optional<std::string> GetText(std::string_view key);
};

}  // namespace game
