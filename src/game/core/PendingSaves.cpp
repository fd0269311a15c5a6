/*
 * A routine wakes every retryInterval, has the preferences retry what is still unwritten, then
 * looks again to decide whether the notice should show.
 */
#include "game/core/PendingSaves.h"

#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "game/ui/TracedUi.h"

namespace game {

void PendingSaves::Start() { StartRoutine(RetryWhilePending()); }

engine::Routine PendingSaves::RetryWhilePending() {
    float waited = 0;
    while (true) {
        co_await engine::WaitForSecondsRealtime{retryInterval};
        engine::Prefs& prefs = engine::Services::GetPrefs();
        if (prefs.HasPendingWrites()) prefs.RetryPendingWrites();
        // Starts again from zero once nothing is pending; with 0.5 and 3.0 the notice appears at
        // the sixth unsuccessful retry in a row.
        waited = prefs.HasPendingWrites() ? waited + retryInterval : 0;
        engine::GameObject* shown = notice.Get();
        const bool show = waited >= noticeDelay;
        if (shown && shown->ActiveSelf() != show) SetPanelActive(shown, show);
    }
}

}  // namespace game
