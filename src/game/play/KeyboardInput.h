#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace game {

// A screen that can lie over the board. While its panel is active, direction keys no longer reach
// the ball and the keyboard works inside it.
struct KeyLayer {
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Button> close;   // what Back presses, when it is on screen
    engine::Ref<engine::Button> accept;  // what Confirm presses when no button has the focus
    // A modal screen (an ad, a question) keeps Back and the settings key to itself.
    bool modal = false;
};

// The game's meaning of every key. Directions roll the ball while nothing covers the board and
// the ball takes input; otherwise they move the keyboard focus, as the focus keys always do.
// Confirm presses the focused button (or the top screen's accept button). Back closes the top
// screen where it can be closed, and on the bare board asks before quitting. The settings key
// opens the settings panel unless a modal screen is up or the same key press rolled the ball.
class KeyboardInput final : public engine::Component {
public:
    std::vector<KeyLayer> layers;  // topmost first
    engine::Ref<engine::GameObject> quitPanel;
    engine::Ref<engine::Button> quitYesButton;
    engine::Ref<engine::Button> quitNoButton;
    // Shown over the focused button; none until a focus key is pressed.
    engine::Ref<engine::GameObject> focusRing;

    // Wires the quit question's answers.
    void Start() override;
    void Update() override;

    // The button holding the keyboard focus, or nullptr.
    engine::Button* Focused() const;
    // The buttons the keyboard can reach now, in drawing order: those on the top screen, or on
    // the whole interface when nothing covers the board.
    std::vector<engine::Button*> Reachable() const;
    // The topmost active layer, or nullptr when nothing covers the board.
    const KeyLayer* TopLayer() const;

private:
    void MoveFocus(int step);
    void ShowRing();
    void AskToQuit();

    engine::Ref<engine::Button> focused_;
};

}  // namespace game
