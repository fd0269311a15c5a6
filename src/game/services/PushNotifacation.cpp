#include "game/services/PushNotifacation.h"

namespace game {

// No notification is scheduled or cancelled anywhere in the game.
void PushNotifacation::OnApplicationPause(bool) {}

}  // namespace game
