#include "game/level/LevelDB.h"

#include "game/level/LevelGrids.h"

namespace game {

void LevelDB::Awake() { levels.resize(LevelRows().size()); }

const LevelGrid& LevelDB::GetLevel(std::int32_t index) const {
    auto count = static_cast<std::int32_t>(levels.size());
    std::int32_t slot = index % count;
    // The counter never goes negative; a damaged one still gets a grid rather than a crash.
    if (slot < 0) slot += count;
    LevelGrid& grid = levels[static_cast<std::size_t>(slot)];
    if (grid.empty()) {
        for (std::string_view row : LevelRows()[static_cast<std::size_t>(slot)]) {
            std::vector<std::uint8_t>& codes = grid.emplace_back(row.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                codes[i] = static_cast<std::uint8_t>(row[i] - '0');
            }
        }
    }
    return grid;
}

}  // namespace game
