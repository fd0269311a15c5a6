#pragma once

#include <map>
#include <vector>

#include "app/GameSession.h"
#include "game/level/solver/Solver.h"

namespace app {

// Plays the game as a patient player would: accepts the consent screen, presses next, sends the
// solver's swipes one at a time whenever the ball is ready, closes ads, and moves on after each
// win panel — until it has completed the given number of levels. Call Frame once a frame.
class Autoplayer {
public:
    Autoplayer(GameSession& session, int levels) : session_(session), remaining_(levels) {}

    void Frame();
    bool Done() const { return remaining_ <= 0; }

private:
    const std::vector<game::levels::Dir>& SolutionFor(int levelIndex);

    GameSession& session_;
    int remaining_;
    int completed_ = 0;
    int boardLevel_ = -1;  // the level whose board the moves below are for
    std::size_t nextMove_ = 0;
    bool waitingForWin_ = false;
    double idleUntil_ = 0;
    std::map<int, std::vector<game::levels::Dir>> solutions_;
};

}  // namespace app
