#pragma once

#include <string>

#include "engine/core/Singleton.h"
#include "engine/render/Animator.h"
#include "engine/ui/Ui.h"

namespace game {

// The screen around the board: level label, play panel, settings panel, the level-complete
// message and the win panel, and the wiring of the four main-screen buttons.
class UIController final : public engine::Singleton<UIController> {
public:
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Label> levelLabel;
    engine::Ref<engine::GameObject> winPanel;
    engine::Ref<engine::GameObject> winPanelFirstGroup;
    engine::Ref<engine::GameObject> winPanelSecondGroup;
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::GameObject> playPanel;
    engine::Ref<engine::Button> settingsButton;
    engine::Ref<engine::Button> closeSettingsButton;
    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::GameObject> winText;
    engine::Ref<engine::Animator> transitionAnimator;

    // Wires the buttons, then writes the level label.
    void Start() override;

    void OpenSettings();
    void CloseSettings();
    void ShowWinText();
    void HideWinText();
    void ShowWinPanel(bool showSecondGroup);
    void ShowPlayPanel();
    void OnNextPressed();
    void OnSkipPressed();

    // The share of the view's height the level label and the win badge take at the top, at the
    // canvas's reference shape: a taller window gives them a smaller share, a wider one the same.
    float TopBand() const;

    // The localized "Level" text followed by the one-based number of the current level.
    static std::string LevelLabelText();

private:
    void SetLevelLabel();
};

}  // namespace game
