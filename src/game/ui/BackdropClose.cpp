/*
 * Deactivates its own game object when clicked, through the traced helper.
 */
#include "game/ui/BackdropClose.h"

#include "game/ui/TracedUi.h"

namespace game {

void BackdropClose::OnPointerClick() { SetPanelActive(&GetGameObject(), false); }

}  // namespace game
