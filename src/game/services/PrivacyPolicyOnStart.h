#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace game {

// The consent screen, shown at every start until the player accepts the privacy policy once.
class PrivacyPolicyOnStart final : public engine::Component {
public:
    std::string privacyPolicyUrl;
    engine::Ref<engine::GameObject> consentPanel;
    engine::Ref<engine::Button> policyButton;
    engine::Ref<engine::Button> acceptButton;
    engine::Ref<engine::Button> exitButton;

    void Awake() override;
    void OpenPolicy();
    void Accept();
    void ExitGame();
};

}  // namespace game
