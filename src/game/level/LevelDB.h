#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Singleton.h"

namespace game {

// One level: rows of cell codes, row 0 first. 0 floor, 1 wall, 2 ball start.
using LevelGrid = std::vector<std::vector<std::uint8_t>>;

// Every level of the game, compiled in; hands out a grid by level counter, wrapping past the last.
class LevelDB final : public engine::Singleton<LevelDB> {
public:
    std::vector<LevelGrid> levels;

    // Fills levels from the built-in grids.
    void Awake() override;
    // levels[index mod count], mod being the truncating remainder. The catalogue's own grid.
    const LevelGrid& GetLevel(std::int32_t index) const;
};

}  // namespace game
