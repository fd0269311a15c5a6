/*
 * Polls the keys each frame and routes presses to the ball, to the focused button or to the
 * topmost active panel. Update looks up the top layer first; that choice decides whether
 * directions roll or move the focus, and what Confirm and Back act on. The focus is a stored
 * reference, checked again at each use against the buttons reachable at that moment, so panels can
 * open or close without telling this component.
 */
#include "game/play/KeyboardInput.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/loop/Input.h"
#include "engine/services/Device.h"
#include "engine/services/Services.h"
#include "game/play/PlayerMove.h"
#include "game/play/SwipeInput.h"
#include "game/ui/TracedUi.h"
#include "game/ui/UIController.h"

namespace game {
namespace {

using engine::Input;
using engine::Key;

bool OnScreen(const engine::Button* button) {
    return button && button->interactable && button->IsActiveAndEnabled();
}

// Depth first, parent before children, which gives the order MoveFocus steps through. An inactive
// object ends the descent, so its whole subtree is left out.
void CollectButtons(engine::GameObject& object, std::vector<engine::Button*>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (auto* button = object.GetComponent<engine::Button>(); OnScreen(button))
        out.push_back(button);
    engine::Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        CollectButtons(t.GetChild(i)->GetGameObject(), out);
}

}  // namespace

void KeyboardInput::Start() {
    if (engine::Button* yes = quitYesButton.Get())
        yes->AddListener([] { engine::Services::GetDevice().Quit(); });
    if (engine::Button* no = quitNoButton.Get()) {
        // The listener copies the reference and resolves it at each click, so it holds no pointer
        // to this component.
        engine::Ref<engine::GameObject> panel = quitPanel;
        no->AddListener([panel] { SetPanelActive(panel.Get(), false); });
    }
}

const KeyLayer* KeyboardInput::TopLayer() const {
    for (const KeyLayer& layer : layers) {
        if (engine::GameObject* panel = layer.panel.Get(); panel && panel->ActiveInHierarchy())
            return &layer;
    }
    return nullptr;
}

std::vector<engine::Button*> KeyboardInput::Reachable() const {
    std::vector<engine::Button*> buttons;
    const KeyLayer* top = TopLayer();
    // With no layer active the search starts at this component's own object, so buttons outside
    // that subtree cannot take the focus.
    engine::GameObject* root = top ? top->panel.Get() : &GetGameObject();
    if (root) CollectButtons(*root, buttons);
    return buttons;
}

// focused_ is kept when its button is hidden or covered by a layer. The result is nullptr for that
// time, and the same button has the focus again once it is reachable.
engine::Button* KeyboardInput::Focused() const {
    engine::Button* button = focused_.Get();
    if (!OnScreen(button)) return nullptr;
    auto reachable = Reachable();
    return std::find(reachable.begin(), reachable.end(), button) != reachable.end() ? button
                                                                                    : nullptr;
}

void KeyboardInput::MoveFocus(int step) {
    auto reachable = Reachable();
    if (reachable.empty()) return;
    auto count = static_cast<int>(reachable.size());
    auto at = std::find(reachable.begin(), reachable.end(), Focused());
    // With no focus, find gets nullptr, which is never in the list, so a forward step lands on the
    // first button and a backward step on the last. Adding count keeps the remainder from going
    // negative: from index 0 of 3, step -1 gives (0 - 1 + 3) % 3 = 2.
    int index = at == reachable.end()
                    ? (step > 0 ? 0 : count - 1)
                    : (static_cast<int>(at - reachable.begin()) + step + count) % count;
    focused_ = reachable[static_cast<std::size_t>(index)];
    ShowRing();
}

void KeyboardInput::ShowRing() {
    engine::GameObject* ring = focusRing.Get();
    if (!ring) return;
    engine::Button* button = Focused();
    if (!button) {
        if (ring->ActiveSelf()) ring->SetActive(false);
        return;
    }
    // As the button's last child the ring draws over it and hides with it.
    engine::Transform& parent = button->GetTransform();
    if (ring->GetTransform().Parent() != &parent) ring->GetTransform().SetParent(&parent);
    if (!ring->ActiveSelf()) ring->SetActive(true);
}

void KeyboardInput::AskToQuit() { SetPanelActive(quitPanel.Get(), true); }

void KeyboardInput::Update() {
    // Sampled once, so all keys of this frame are judged against the same layer even if a click
    // closes it midway; OnScreen still tests each button afresh.
    const KeyLayer* top = TopLayer();
    PlayerMove* ball = PlayerMove::Existing();
    bool boardLive = !top && ball && ball->InputEnabled();
    bool rolled = false;
    for (const engine::DirectionKey& d : engine::DirectionKeys()) {
        if (!Input::GetKeyDown(d.key)) continue;
        if (boardLive) {
            RollBall(d.way);
            rolled = true;
        } else {
            MoveFocus(d.key == Key::Right || d.key == Key::Down ? 1 : -1);
        }
    }
    if (Input::GetKeyDown(Key::NextFocus)) MoveFocus(1);
    if (Input::GetKeyDown(Key::PreviousFocus)) MoveFocus(-1);
    if (Input::GetKeyDown(Key::Confirm)) {
        if (engine::Button* focused = Focused()) {
            focused->Click();
        } else if (top && OnScreen(top->accept.Get())) {
            top->accept.Get()->Click();
        }
    }
    if (Input::GetKeyDown(Key::Back)) {
        if (top && OnScreen(top->close.Get())) {
            top->close.Get()->Click();
        } else if (!top || !top->modal) {
            AskToQuit();
        }
    }
    if (Input::GetKeyDown(Key::Settings) && !rolled && !(top && top->modal)) {
        UIController* ui = UIController::Existing();
        engine::GameObject* panel = ui ? ui->settingsPanel.Get() : nullptr;
        if (panel && !panel->ActiveSelf()) ui->OpenSettings();
    }
    // The focused button may have gone (its screen closed) during this frame.
    ShowRing();
}

}  // namespace game
