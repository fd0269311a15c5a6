/*
 * Decides when the board is finished and starts everything that follows. CheckCompletion scans the
 * registered cells and hands over to CompleteLevel, which saves progress and stops the ball at
 * once, then leaves the text, confetti and panel to delayed actions on Instruments.
 */
#include "game/play/WinController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/core/SaveManager.h"
#include "game/level/Cell.h"
#include "game/level/CreateMap.h"
#include "game/level/LevelController.h"
#include "game/play/Instruments.h"
#include "game/play/PlayerMove.h"
#include "game/services/AdsManager.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UIController.h"

namespace game {

void WinController::CheckCompletion() {
    // One unpainted cell ends the scan. References that no longer resolve are skipped, so they
    // cannot block completion, and an empty list counts as complete.
    for (const auto& ref : cells_) {
        const Cell* cell = ref.Get();
        if (cell && !cell->IsPainted()) return;
    }
    CompleteLevel();
}

void WinController::CompleteLevel() {
    std::int32_t current = LevelController::Instance()->CurrentLevel();
    engine::Trace::Emit("win", {{"level", LevelController::NumberOf(current)}});
    // Progress is stored before any delayed step, so it does not depend on the celebration running
    // to its end.
    SaveManager::Save("Level", LevelController::After(current));
    CreateMap::Instance()->StartWinWave();
    engine::Services::GetAnalytics().ProgressionEvent(
        engine::ProgressionStatus::Complete,
        "Level" + std::to_string(LevelController::NumberOf(current)));
    PlayerMove::Instance()->StopAtNearestCell();
    // The delayed lambdas capture nothing and look up their singleton when they fire.
    Instruments::InvokeAfter([] { UIController::Instance()->ShowWinText(); }, 0.2f);
    Instruments::InvokeAfter([] { WinController::Instance()->PlayConfetti(); }, 0.2f);
    isComplete_ = true;
    Instruments::InvokeAfter([] { UIController::Instance()->ShowWinPanel(true); }, 2);
    // The test uses the raw level value, not NumberOf's result: 5 shows no ad, 6 is the first that
    // may.
    if (current > 5) AdsManager::ShowInterstitialIfDue();
}

void WinController::PlayConfetti() {
    SoundManager::Instance()->PlayOnce("confetti", nullptr);
    if (!confettiEffect) return;
    engine::Scene& scene = GetGameObject().GetScene();
    engine::Vector3 at =
        confettiAnchor ? confettiAnchor->GetTransform().Position() : engine::Vector3{};
    engine::GameObject* confetti = scene.Instantiate(confettiEffect, at, {}, nullptr);
    if (confetti) scene.Destroy(confetti, 3);
}

}  // namespace game
