/*
 * Asks for consent until a stored flag says the policy was accepted, and wires three buttons to
 * open the policy, accept it or quit. Accepting writes the flag that Awake reads at the next
 * start.
 */
#include "game/services/PrivacyPolicyOnStart.h"

#include "engine/core/GameObject.h"
#include "engine/services/Device.h"
#include "engine/services/Services.h"
#include "game/core/SaveManager.h"
#include "game/ui/TracedUi.h"

namespace game {

void PrivacyPolicyOnStart::Awake() {
    // An absent flag loads as 0, so a first start asks; any other value hides this whole object.
    if (SaveManager::Load("PrivacyPolicyOnStart", 0) != 0) {
        SetPanelActive(&GetGameObject(), false);
    } else {
        SetPanelActive(consentPanel.Get(), true);
    }
    if (auto* b = policyButton.Get()) b->AddListener([this] { OpenPolicy(); });
    if (auto* b = acceptButton.Get()) b->AddListener([this] { Accept(); });
    if (auto* b = exitButton.Get()) b->AddListener([this] { ExitGame(); });
}

void PrivacyPolicyOnStart::OpenPolicy() { engine::Services::GetDevice().OpenUrl(privacyPolicyUrl); }

void PrivacyPolicyOnStart::Accept() {
    SaveManager::Save("PrivacyPolicyOnStart", 1);
    SetPanelActive(&GetGameObject(), false);
}

void PrivacyPolicyOnStart::ExitGame() { engine::Services::GetDevice().Quit(); }

}  // namespace game
