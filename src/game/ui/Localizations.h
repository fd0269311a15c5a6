#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace game {

enum class LocalizedKind : std::int32_t { Label = 0, Picture = 1 };

// On one interface element: carries its Russian and English versions and puts the right one in
// place when the element first becomes active, so even the frame that first shows it speaks the
// player's language. The language is known before the scene is built.
class Localizations final : public engine::Component {
public:
    LocalizedKind kind = LocalizedKind::Label;
    std::string textRus;
    std::string textEng;
    std::string spriteRus;
    std::string spriteEng;

    void Awake() override;
    // Logs the element's path when either text is empty.
    void ReportEmptyText();

private:
    std::string systemLanguage_;
};

}  // namespace game
