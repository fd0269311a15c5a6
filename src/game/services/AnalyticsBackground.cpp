#include "game/services/AnalyticsBackground.h"

#include "engine/services/Analytics.h"
#include "engine/services/Services.h"

namespace game {

void AnalyticsBackground::Start() { engine::Services::GetAnalytics().Initialize(); }

// No notification is scheduled or cancelled anywhere in the game.
void PushNotifacation::OnApplicationPause(bool) {}

}  // namespace game
