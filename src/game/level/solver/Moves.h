#pragma once

#include "engine/loop/Input.h"
#include "game/level/solver/Solver.h"

namespace game::levels {

// The direction key that plays a solver move: its way on screen and its name in scripts.
const engine::DirectionKey& KeyFor(Dir dir);

}  // namespace game::levels
