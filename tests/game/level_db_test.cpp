/*
 * Checks the level table that LevelDB::Instance hands out: its size, the contents of its first and
 * last grids, and how GetLevel maps counters outside 0 to 79 onto its 80 slots.
 */
#include "GameFixture.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/level/LevelDB.h"

namespace {

using game::LevelDB;
using game::LevelGrid;

using LevelDBTest = BareSceneFixture;

std::size_t Width(const LevelGrid& grid) { return grid.empty() ? 0 : grid[0].size(); }

int CountOf(const LevelGrid& grid, std::uint8_t code) {
    int n = 0;
    for (const auto& row : grid) n += static_cast<int>(std::count(row.begin(), row.end(), code));
    return n;
}

TEST_F(LevelDBTest, TheFirstReachFindsEveryLevelInPlace) {
    const LevelDB* db = LevelDB::Instance();
    ASSERT_EQ(db->levels.size(), 80u);

    const LevelGrid levelOne = {
        {1, 1, 1, 1, 1}, {1, 0, 0, 0, 1}, {1, 0, 1, 0, 1},
        {1, 0, 1, 0, 1}, {1, 2, 0, 0, 1}, {1, 1, 1, 1, 1},
    };
    EXPECT_EQ(db->GetLevel(0), levelOne);

    const LevelGrid& last = db->GetLevel(79);
    EXPECT_EQ(last.size(), 16u);
    for (const auto& row : last) EXPECT_EQ(row.size(), 10u);
    EXPECT_EQ(CountOf(last, 2), 1);
    // Cells coded 0 and 2 are counted together, since the single 2 takes the place of a 0.
    EXPECT_EQ(CountOf(last, 0) + CountOf(last, 2), 46);
}

TEST_F(LevelDBTest, CountersPastTheLastLevelWrapToTheSameGrid) {
    const LevelDB* db = LevelDB::Instance();
    struct Case {
        std::int32_t index;
        std::size_t slot;
    };
    // The slot is the remainder by 80: 161 gives 1, and INT_MAX, 2147483647, gives 47.
    for (Case c : {Case{80, 0}, Case{161, 1}, Case{159, 79}, Case{160, 0}, Case{INT_MAX, 47}}) {
        SCOPED_TRACE(c.index);
        // Compares addresses, so an equal grid stored elsewhere would not pass.
        EXPECT_EQ(&db->GetLevel(c.index), &db->levels[c.slot]);
    }
}

// The remainder of a negative number is zero or negative in C++ (-81 % 80 is -1), so it can't
// serve as an index unadjusted. Which grid comes back is left open; it only has to lie inside the
// table.
TEST_F(LevelDBTest, ANegativeCounterStillGetsOneOfTheGrids) {
    const LevelDB* db = LevelDB::Instance();
    const LevelGrid* first = db->levels.data();
    const LevelGrid* end = first + db->levels.size();
    for (std::int32_t index : {-1, -80, -81, INT_MIN}) {
        SCOPED_TRACE(index);
        const LevelGrid* grid = &db->GetLevel(index);
        EXPECT_TRUE(grid >= first && grid < end);
        EXPECT_GE(Width(*grid), 5u);
    }
}

}  // namespace
