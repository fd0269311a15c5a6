#include "game/level/LevelDB.h"

#include "game/level/LevelGrids.h"

namespace game {

void LevelDB::Awake() {
    for (const auto& rows : LevelRows()) {
        LevelGrid grid;
        for (std::string_view row : rows) {
            std::vector<std::uint8_t>& codes = grid.emplace_back();
            for (char c : row) codes.push_back(static_cast<std::uint8_t>(c - '0'));
        }
        levels.push_back(std::move(grid));
    }
}

const LevelGrid& LevelDB::GetLevel(std::int32_t index) const {
    auto count = static_cast<std::int32_t>(levels.size());
    std::int32_t slot = index % count;
    // The counter never goes negative; a damaged one still gets a grid rather than a crash.
    if (slot < 0) slot += count;
    return levels[static_cast<std::size_t>(slot)];
}

}  // namespace game
