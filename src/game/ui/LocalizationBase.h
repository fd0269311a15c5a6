#pragma once

#include <cstdint>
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

enum class LanguageMode : std::int32_t { Auto = 0, Russian = 1, English = 2 };

// The table of keyed texts.
class LocalizationBase final : public engine::Singleton<LocalizationBase> {
public:
    std::vector<LocElement> entries;

    // The text of key in the current language; nothing when no record has that key.
    static std::optional<std::string> GetText(std::string_view key);
};

// The language setting: follow the device, or force one language.
class LocalizationManager final : public engine::Singleton<LocalizationManager> {
public:
    LanguageMode language = LanguageMode::Auto;
};

// Whether a system language code means Russian.
bool IsRussian(std::string_view systemLanguage);

enum class LocalizedKind : std::int32_t { Label = 0, Picture = 1 };

// On one interface element: carries its Russian and English versions and puts the right one in
// place when the element starts.
class Localizations final : public engine::Component {
public:
    LocalizedKind kind = LocalizedKind::Label;
    std::string textRus;
    std::string textEng;
    std::string spriteRus;
    std::string spriteEng;

    void Start() override;
    // Logs the element's path when either text is empty.
    void ReportEmptyText();

private:
    std::string systemLanguage_;
};

}  // namespace game
