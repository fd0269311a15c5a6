/*
 * Drives a game session by looking at what is on screen and doing at most one thing about it in
 * each Frame. The cases are tried in a fixed order: an ad, the consent panel, the next button,
 * then the board. Ads and presses start a short pause, while swipes are paced by the ball being
 * ready. The level number picks a cached solver answer, and waitingForWin_ ties its last swipe to
 * the win panel that is counted.
 */
#include "app/Autoplay.h"

#include <fstream>

#include "app/Script.h"
#include "engine/core/GameObject.h"
#include "engine/services/Trace.h"
#include "game/level/LevelController.h"
#include "game/level/LevelDB.h"
#include "game/level/solver/Moves.h"
#include "game/play/PlayerMove.h"
#include "game/play/WinController.h"

namespace app {
namespace {

// Pauses between actions, so the run looks like play and each screen settles before the next.
constexpr double kSettleSeconds = 0.1;

// Resident memory of this process in KiB, for the soak figures; 0 where /proc is not there.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * 4;
}

bool Visible(const BuiltScene& built, std::string_view role) {
    engine::GameObject* o = built.Role(role);
    return o && o->ActiveInHierarchy();
}

}  // namespace

const std::vector<game::levels::Dir>& Autoplayer::SolutionFor(int levelIndex) {
    // Level numbers run on past the last board and wrap: with 10 boards, number 12 gives slot 2,
    // so a long run solves each board only once. The returned reference stays valid because
    // std::map does not move its entries.
    int slot = levelIndex % static_cast<int>(game::LevelDB::Instance()->levels.size());
    auto it = solutions_.find(slot);
    if (it == solutions_.end()) {
        it =
            solutions_.emplace(slot, game::levels::Solve(game::LevelDB::Instance()->GetLevel(slot)))
                .first;
    }
    return it->second;
}

void Autoplayer::Frame() {
    if (Done()) return;
    double now = session_.GetScene().GetClock().RealTime();
    if (now < idleUntil_) return;
    const BuiltScene& built = session_.Built();
    if (auto* ads = session_.AdsOnScreen(); ads && ads->CurrentlyShowing()) {
        // A player skips the ad as soon as the close control appears.
        if (ads->CurrentlyShowing()->closable) ads->CloseShowing();
        idleUntil_ = now + kSettleSeconds;
        return;
    }
    if (Visible(built, "consentPanel")) {
        session_.Press("acceptButton");
        idleUntil_ = now + kSettleSeconds;
        return;
    }
    if (Visible(built, "nextButton")) {
        if (waitingForWin_) {
            // Cleared so that one panel counts once. A next button that shows up while no win is
            // awaited is pressed but not counted.
            waitingForWin_ = false;
            ++completed_;
            engine::Trace::Emit(
                "autoplay",
                {{"completed", completed_},
                 {"objects", static_cast<std::int64_t>(engine::ObjectTable::LiveCount())},
                 {"sceneObjects", static_cast<std::int64_t>(session_.GetScene().ObjectCount())},
                 {"rssKiB", static_cast<std::int64_t>(ResidentKiB())}});
            // The last win leaves its panel up: Done is true from here on, and later frames return
            // at once.
            if (--remaining_ <= 0) return;
        }
        session_.Press("nextButton");
        // Makes the level test below see a new board, so the moves start from the first again even
        // if the same level comes back.
        boardLevel_ = -1;
        idleUntil_ = now + kSettleSeconds;
        return;
    }
    if (waitingForWin_) return;
    game::PlayerMove* ball = game::PlayerMove::Existing();
    if (!ball || !ball->InputEnabled() || ball->isMoving) return;
    int level = game::LevelController::Instance()->CurrentLevel();
    if (level != boardLevel_) {
        boardLevel_ = level;
        nextMove_ = 0;
    }
    const std::vector<game::levels::Dir>& moves = SolutionFor(level);
    if (nextMove_ < moves.size()) {
        session_.Drag(game::levels::KeyFor(moves[nextMove_++]).way * kSwipePixels);
        if (nextMove_ == moves.size()) waitingForWin_ = true;
    }
}

}  // namespace app
