#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace game {

// On a panel's dimmed backdrop: a click on it, outside the card it frames, closes the panel.
// Clicks on the card land on the card, not here.
class BackdropClose final : public engine::Component, public engine::ClickHandler {
public:
    void OnPointerClick() override;
};

}  // namespace game
