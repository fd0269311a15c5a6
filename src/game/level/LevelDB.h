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
    // One slot per built-in grid; a slot is filled when GetLevel first hands it out, so a start
    // builds only the level it shows.
    mutable std::vector<LevelGrid> levels;

    // Makes a slot for each built-in grid.
    void Awake() override;
    // levels[index mod count], mod being the truncating remainder. The catalogue's own grid.
    const LevelGrid& GetLevel(std::int32_t index) const;
};

}  // namespace game
