/*
 * Changes panels and labels, then emits a trace record with the object's name and new state.
 */
#include "game/ui/TracedUi.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/services/Trace.h"
#include "engine/ui/Ui.h"

namespace game {

void SetPanelActive(engine::GameObject* panel, bool active) {
    if (!panel) return;
    panel->SetActive(active);
    // Emitted even if the panel already had this state; callers that poll compare first, as
    // AdsManager::Update does.
    engine::Trace::Emit("panel", {{"name", panel->name}, {"active", active}});
}

void SetLabelText(engine::Label* label, std::string_view text) {
    if (!label) return;
    label->text = std::string(text);
    engine::Trace::Emit("label", {{"name", label->GetGameObject().name}, {"text", text}});
}

}  // namespace game
