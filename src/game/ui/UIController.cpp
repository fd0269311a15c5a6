/*
 * Drives the play, settings and win interface: it wires the buttons, writes the level label and
 * switches the panels. ShowWinText and ShowWinPanel both hide the play panel, and OnNextPressed
 * leads back from them, moving to the next level if the current one is complete and restoring play
 * after short delays. Skipping goes through a rewarded video instead, with completion of the level
 * as the reward.
 */
#include "game/ui/UIController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "game/level/LevelController.h"
#include "game/play/Instruments.h"
#include "game/play/PlayerMove.h"
#include "game/play/WinController.h"
#include "game/services/AdsManager.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/SoundManager.h"
#include "game/ui/TracedUi.h"

namespace game {
namespace {

// Adds the action and then the click sound; a null button is skipped, so a scene may leave one
// unset.
void Wire(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    button->AddListener(std::move(action));
    button->AddListener([] { SoundManager::Instance()->PlayOnce("button", nullptr); });
}

}  // namespace

std::string UIController::LevelLabelText() {
    return LocalizationBase::GetText("Level").value_or("") +
           std::to_string(LevelController::NumberOf(LevelController::Instance()->CurrentLevel()));
}

void UIController::SetLevelLabel() { SetLabelText(levelLabel.Get(), LevelLabelText()); }

void UIController::Start() {
    Wire(nextButton.Get(), [this] { OnNextPressed(); });
    Wire(settingsButton.Get(), [this] { OpenSettings(); });
    Wire(closeSettingsButton.Get(), [this] { CloseSettings(); });
    Wire(skipButton.Get(), [this] { OnSkipPressed(); });
    SetLevelLabel();
}

void UIController::OpenSettings() { SetPanelActive(settingsPanel.Get(), true); }
void UIController::CloseSettings() { SetPanelActive(settingsPanel.Get(), false); }

void UIController::ShowWinText() {
    engine::GameObject* text = winText.Get();
    if (text) {
        // Alpha 0 before activation keeps the label from flashing up opaque before the "show"
        // trigger takes effect.
        if (auto* label = text->GetComponent<engine::Label>()) label->color = {1, 1, 1, 0};
        SetPanelActive(text, true);
        if (auto* animator = text->GetComponent<engine::Animator>()) animator->SetTrigger("show");
    }
    SetPanelActive(playPanel.Get(), false);
}

float UIController::TopBand() const {
    // From the badge's anchors, not its drawn rectangle, which its pop-in scales.
    engine::GameObject* badge = winText.Get();
    auto* rect = badge ? badge->GetComponent<engine::RectTransform>() : nullptr;
    engine::Transform* parent = badge ? badge->GetTransform().Parent() : nullptr;
    auto* canvas = parent ? parent->GetGameObject().GetComponent<engine::Canvas>() : nullptr;
    // The canvas has to be on the badge's direct parent. Without it, or without a positive height
    // to divide by, the band is 0.
    if (!rect || !canvas || canvas->referenceResolution.y <= 0) return 0;
    float height = canvas->referenceResolution.y;
    // The badge's lower edge, measured from the bottom. With height 1920, anchor 0.75 and offset
    // -96 it is 1440 - 96 = 1344, so the band is 1 - 1344 / 1920 = 0.3 of the screen.
    float bottom = height * rect->anchorMin.y + rect->offsetMin.y;
    return std::clamp(1 - bottom / height, 0.0f, 1.0f);
}

void UIController::HideWinText() { SetPanelActive(winText.Get(), false); }

void UIController::ShowWinPanel(bool showSecondGroup) {
    SetLevelLabel();
    SetPanelActive(winPanel.Get(), true);
    SetPanelActive(playPanel.Get(), false);
    // Exactly one of the two groups is asked to show, so switching variants never leaves both on.
    SetPanelActive(winPanelFirstGroup.Get(), !showSecondGroup);
    SetPanelActive(winPanelSecondGroup.Get(), showSecondGroup);
}

void UIController::ShowPlayPanel() { SetPanelActive(playPanel.Get(), true); }

void UIController::OnNextPressed() {
    // Comes before the analytics event below, which reads the current level again and so reports
    // the one about to be played.
    if (WinController::Instance()->IsComplete()) LevelController::Instance()->NextLevel();
    HideWinText();
    // Input returns later than the play panel, at a delay of 0.8 against 0.5. Both callbacks look
    // up their singleton when they run and do not hold this object.
    Instruments::InvokeAfter([] { PlayerMove::Instance()->SetInputEnabled(true); }, 0.8f);
    SetPanelActive(winPanel.Get(), false);
    Instruments::InvokeAfter([] { UIController::Instance()->ShowPlayPanel(); }, 0.5f);
    engine::Services::GetAnalytics().ProgressionEvent(
        engine::ProgressionStatus::Start,
        "Level" +
            std::to_string(LevelController::NumberOf(LevelController::Instance()->CurrentLevel())));
}

void UIController::OnSkipPressed() {
    // A checked reference, since the controller may be gone by the time the reward arrives.
    // Without a reward event the level is not completed.
    engine::Ref<WinController> winner(WinController::Instance());
    AdsManager::ShowRewardedVideo([winner] {
        if (WinController* w = winner.Get()) w->CompleteLevel();
    });
}

}  // namespace game
