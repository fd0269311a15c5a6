/*
 * Initialises the engine's analytics service when the component holding it starts.
 */
#include "game/services/AnalyticsBackground.h"

#include "engine/services/Analytics.h"
#include "engine/services/Services.h"

namespace game {

void AnalyticsBackground::Start() { engine::Services::GetAnalytics().Initialize(); }

}  // namespace game
