/*
 * Checks the 80 shipped level grids and the solver that searches them. The level tests read the
 * raw rows or the results of ShippedAnalyses, which runs the full search once and shares it
 * between tests. Replay judges solutions on the raw text by its own rules, so a mistake in the
 * solver cannot hide in its own answer. The Solver tests use small grids that can be traced by
 * hand. Level numbers count from one in tables and messages, while vectors are indexed from zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/level/LevelGrids.h"
#include "game/level/solver/Solver.h"

namespace {

using game::levels::Analysis;
using game::levels::Dir;
using Rows = std::vector<std::string_view>;

constexpr std::size_t kLevelCount = 80;

// The lambda initializes a function-local static, so the whole table is searched on the first call
// and later calls return the same vector. Entry i belongs to level i + 1.
const std::vector<Analysis>& ShippedAnalyses() {
    static const std::vector<Analysis> kAnalyses = [] {
        std::vector<Analysis> all;
        for (const Rows& rows : game::LevelRows()) {
            all.push_back(game::levels::Analyze(game::levels::ParseRows(rows)));
        }
        return all;
    }();
    return kAnalyses;
}

const Rows& LevelAt(int number) {
    return game::LevelRows().at(static_cast<std::size_t>(number - 1));
}

// '2' marks the start, which is floor as well: the ball stands on it and it counts as a cell to
// paint.
bool IsFloorChar(char c) { return c == '0' || c == '2'; }

int FloorCount(const Rows& rows) {
    int count = 0;
    for (std::string_view row : rows) {
        count += static_cast<int>(std::count_if(row.begin(), row.end(), IsFloorChar));
    }
    return count;
}

// Replays moves on the raw text, sharing nothing with the solver. Returns an empty string when
// the moves paint every floor cell and only the last one completes the level, otherwise what
// went wrong.
std::string Replay(const Rows& rows, const std::vector<Dir>& moves) {
    int row = -1;
    int col = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (std::size_t c = rows[r].find('2'); c != std::string_view::npos) {
            row = static_cast<int>(r);
            col = static_cast<int>(c);
        }
    }
    auto floorAt = [&](int r, int c) {
        return r >= 0 && r < static_cast<int>(rows.size()) && c >= 0 &&
               c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()) &&
               IsFloorChar(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    };
    const std::size_t floor = static_cast<std::size_t>(FloorCount(rows));
    // The start is painted before the first move. A set keeps each cell once, so crossing a cell
    // again does not raise the count compared with floor.
    std::set<std::pair<int, int>> painted{{row, col}};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Tested before each move and not after the last, so a solution may finish on its last
        // move but may not carry spare ones.
        if (painted.size() == floor) {
            return "complete before move " + std::to_string(i + 1);
        }
        // Up steps to a higher row index, so the first string of a level is its bottom row. On
        // level 1 the ball starts at row 4, and Down takes it to row 1.
        const int dr = moves[i] == Dir::Up ? 1 : moves[i] == Dir::Down ? -1 : 0;
        const int dc = moves[i] == Dir::Right ? 1 : moves[i] == Dir::Left ? -1 : 0;
        if (!floorAt(row + dr, col + dc)) {
            return "move " + std::to_string(i + 1) + " cannot move";
        }
        // The ball slides until the next cell is not floor and paints what it crosses. On level 1
        // Right, Down, Left, Up brings the painted count from 1 to 3, 6, 8 and 10, which is the
        // whole floor.
        while (floorAt(row + dr, col + dc)) {
            row += dr;
            col += dc;
            painted.insert({row, col});
        }
    }
    if (painted.size() != floor) {
        return std::to_string(floor - painted.size()) + " floor cells left unpainted";
    }
    return "";
}

// Both ends are included. Levels 2 to 20 give 19 values, so index 9 is the true middle; an even
// count would give the upper of the two middle values.
int MedianSwipes(int first, int last) {
    std::vector<int> swipes;
    for (int number = first; number <= last; ++number) {
        swipes.push_back(ShippedAnalyses()[static_cast<std::size_t>(number - 1)].minSwipes);
    }
    std::sort(swipes.begin(), swipes.end());
    return swipes[swipes.size() / 2];
}

TEST(ShippedLevels, HaveTheirBoardSizes) {
    // A run of consecutive levels, both ends included, that share one board size: {2, 4, 7, 7}
    // covers levels 2, 3 and 4.
    struct SizeRun {
        int first;
        int last;
        std::size_t width;
        std::size_t height;
    };
    const std::vector<SizeRun> runs = {
        {1, 1, 5, 6},     {2, 4, 7, 7},     {5, 7, 9, 10},    {8, 8, 7, 7},     {9, 9, 10, 10},
        {10, 10, 9, 9},   {11, 11, 7, 7},   {12, 13, 9, 10},  {14, 14, 9, 14},  {15, 16, 9, 10},
        {17, 17, 9, 14},  {18, 20, 9, 10},  {21, 25, 9, 14},  {26, 26, 9, 10},  {27, 27, 7, 7},
        {28, 28, 9, 9},   {29, 29, 7, 7},   {30, 30, 9, 14},  {31, 31, 9, 11},  {32, 32, 8, 11},
        {33, 33, 9, 9},   {34, 36, 9, 14},  {37, 37, 9, 13},  {38, 38, 9, 14},  {39, 40, 10, 14},
        {41, 41, 9, 14},  {42, 42, 9, 9},   {43, 44, 10, 14}, {45, 45, 10, 13}, {46, 46, 10, 14},
        {47, 47, 9, 14},  {48, 49, 10, 14}, {50, 50, 7, 9},   {51, 51, 10, 10}, {52, 52, 9, 19},
        {53, 53, 10, 16}, {54, 54, 10, 17}, {55, 55, 10, 15}, {56, 56, 10, 14}, {57, 57, 10, 18},
        {58, 59, 10, 17}, {60, 60, 10, 16}, {61, 61, 10, 17}, {62, 62, 10, 16}, {63, 63, 10, 18},
        {64, 64, 9, 13},  {65, 65, 9, 15},  {66, 66, 9, 14},  {67, 68, 10, 16}, {69, 70, 11, 14},
        {71, 71, 11, 13}, {72, 72, 11, 16}, {73, 73, 11, 15}, {74, 74, 11, 12}, {75, 76, 11, 15},
        {77, 77, 11, 14}, {78, 78, 9, 12},  {79, 79, 11, 17}, {80, 80, 10, 16},
    };
    ASSERT_EQ(game::LevelRows().size(), kLevelCount);
    int covered = 0;
    for (const SizeRun& run : runs) {
        for (int number = run.first; number <= run.last; ++number, ++covered) {
            // covered counts the levels checked so far, so the next number must be one more. After
            // {1, 1, 5, 6} it is 1 and the next run must begin at 2; an overlap fails as well as a
            // gap.
            ASSERT_EQ(number, covered + 1) << "size table has a gap";
            const Rows& rows = LevelAt(number);
            EXPECT_EQ(rows.size(), run.height) << "level " << number;
            for (std::string_view row : rows) {
                EXPECT_EQ(row.size(), run.width) << "level " << number;
            }
        }
    }
    EXPECT_EQ(covered, static_cast<int>(kLevelCount));
}

TEST(ShippedLevels, FixedLevelsAreExactlyAsDesigned) {
    EXPECT_EQ(LevelAt(1), (Rows{"11111", "10001", "10101", "10101", "12001", "11111"}));
    EXPECT_EQ(LevelAt(5), (Rows{"111111111", "100000001", "101111101", "101000101", "101010101",
                                "101010101", "101011101", "101000001", "121111111", "111111111"}));
    EXPECT_EQ(LevelAt(80), (Rows{"1111111111", "1211111111", "1001111001", "1100111001",
                                 "1010011001", "1001001001", "1100100001", "1110011101",
                                 "1111000001", "1111111001", "1111111001", "1111111001",
                                 "1111111001", "1111111001", "1111111001", "1111111111"}));
}

TEST(ShippedLevels, PassEveryInvariant) {
    for (int number = 1; number <= static_cast<int>(kLevelCount); ++number) {
        std::vector<std::string> problems =
            game::levels::CheckInvariants(game::levels::ParseRows(LevelAt(number)));
        // GoogleTest evaluates the streamed message only when the expectation fails, so front() is
        // not called on an empty list.
        EXPECT_TRUE(problems.empty()) << "level " << number << ": " << problems.front();
    }
}

// A player must never need a restart: every state the ball can get into can still finish.
TEST(ShippedLevels, HaveNoDeadEnds) {
    for (int number = 1; number <= static_cast<int>(kLevelCount); ++number) {
        const Analysis& analysis = ShippedAnalyses()[static_cast<std::size_t>(number - 1)];
        EXPECT_TRUE(analysis.solvable) << "level " << number;
        EXPECT_EQ(analysis.deadEndStates, 0) << "level " << number;
    }
}

TEST(ShippedLevels, SolutionsReplayToAFullyPaintedBoard) {
    for (int number = 1; number <= static_cast<int>(kLevelCount); ++number) {
        const Analysis& analysis = ShippedAnalyses()[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(static_cast<int>(analysis.solution.size()), analysis.minSwipes)
            << "level " << number;
        EXPECT_EQ(Replay(LevelAt(number), analysis.solution), "") << "level " << number;
    }
}

// Solve stops at the first complete state, so it must find the very path the full search finds.
TEST(ShippedLevels, SolveFindsTheFullSearchsSolution) {
    for (int number = 1; number <= static_cast<int>(kLevelCount); ++number) {
        const Analysis& analysis = ShippedAnalyses()[static_cast<std::size_t>(number - 1)];
        // Compares the moves themselves, not just their number. Where a level has several shortest
        // solutions, both searches must settle on the same one, so changing the order in which one
        // of them tries directions can fail here.
        EXPECT_EQ(game::levels::Solve(game::levels::ParseRows(LevelAt(number))), analysis.solution)
            << "level " << number;
    }
}

TEST(ShippedLevels, FloorGrowsWithTheLevel) {
    std::vector<int> floor;
    for (const Rows& rows : game::LevelRows()) {
        floor.push_back(FloorCount(rows));
    }
    EXPECT_EQ(floor[0], 10);
    EXPECT_EQ(floor[62], 87) << "level 63 is the largest";
    for (std::size_t i = 0; i < floor.size(); ++i) {
        if (i != 62) {
            EXPECT_LT(floor[i], floor[62]) << "level " << i + 1;
        }
    }
    // Board sizes jump around, so compare blocks of twenty levels rather than neighbours.
    int previousTotal = 0;
    // Sums levels 1-20, 21-40, 41-60 and 61-80; each total must beat the one before, and the first
    // is compared with 0.
    for (std::size_t block = 0; block < 4; ++block) {
        int total = 0;
        for (std::size_t i = block * 20; i < block * 20 + 20; ++i) {
            total += floor[i];
        }
        EXPECT_GT(total, previousTotal) << "levels " << block * 20 + 1 << "-" << block * 20 + 20;
        previousTotal = total;
    }
}

TEST(ShippedLevels, LateLevelsNeedAtLeastTwiceTheSwipes) {
    const int early = MedianSwipes(2, 20);
    const int late = MedianSwipes(61, 79);
    // An unsolvable level reports -1 swipes. A negative early median would make the bound on the
    // late one meaningless, so it must be positive first.
    EXPECT_GT(early, 0);
    EXPECT_GE(late, 2 * early) << "median swipes: levels 2-20 " << early << ", 61-79 " << late;
}

TEST(ShippedLevels, AreAllDifferentEvenMirrored) {
    auto mirrored = [](const Rows& rows, bool flipRows, bool flipCols) {
        std::vector<std::string> out(rows.begin(), rows.end());
        if (flipRows) {
            std::reverse(out.begin(), out.end());
        }
        if (flipCols) {
            for (std::string& row : out) {
                std::reverse(row.begin(), row.end());
            }
        }
        return out;
    };
    std::set<std::vector<std::string>> seen;
    for (int number = 1; number <= static_cast<int>(kLevelCount); ++number) {
        const Rows& rows = LevelAt(number);
        // The two low bits choose the mirror: 0 leaves the grid alone, 1 flips the rows, 2 the
        // columns, 3 both, which is a half turn. Quarter turns are not compared.
        for (int flips = 0; flips < 4; ++flips) {
            EXPECT_EQ(seen.count(mirrored(rows, (flips & 1) != 0, (flips & 2) != 0)), 0U)
                << "level " << number << " repeats an earlier level";
        }
        // Only the plain grid is stored, and only after its four forms were looked up. A level
        // that is its own mirror image thus does not clash with itself, and mirrored pairs are
        // still caught because each flip undoes itself.
        seen.insert(mirrored(rows, false, false));
    }
}

// Walls shape the route: no 3x3 patch of open floor, and no interior row or column left
// as solid wall.
TEST(ShippedLevels, AreCorridorsThatUseTheirWholeBoard) {
    for (int number = 1; number <= static_cast<int>(kLevelCount); ++number) {
        const Rows& rows = LevelAt(number);
        const std::size_t height = rows.size();
        const std::size_t width = rows.front().size();
        for (std::size_t r = 0; r + 2 < height; ++r) {
            for (std::size_t c = 0; c + 2 < width; ++c) {
                bool open = true;
                // One counter walks the patch: i = 5 gives row offset 5 / 3 = 1 and column offset
                // 5 % 3 = 2.
                for (std::size_t i = 0; i < 9; ++i) {
                    open = open && IsFloorChar(rows[r + i / 3][c + i % 3]);
                }
                EXPECT_FALSE(open)
                    << "level " << number << ": open 3x3 at row " << r << ", column " << c;
            }
        }
        for (std::size_t r = 1; r + 1 < height; ++r) {
            EXPECT_TRUE(std::any_of(rows[r].begin(), rows[r].end(), IsFloorChar))
                << "level " << number << ": row " << r << " is all wall";
        }
        for (std::size_t c = 1; c + 1 < width; ++c) {
            // Indexing row[c] relies on every row being as wide as the first, which the size test
            // checks.
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                    [&](std::string_view row) { return IsFloorChar(row[c]); }))
                << "level " << number << ": column " << c << " is all wall";
        }
    }
}

// Guards the cost of this suite: the whole table is searched here, also under sanitizers.
TEST(ShippedLevels, StateSpacesStayModerate) {
    std::size_t total = 0;
    for (const Analysis& analysis : ShippedAnalyses()) {
        total += analysis.reachableStates;
    }
    EXPECT_LT(total, 400000U);
}

TEST(Solver, FindsTheFewestSwipesOnTheFirstLevel) {
    // Right, Down, Left, Up paints the ring; no three slides can cover its 10 cells.
    const Analysis analysis = game::levels::Analyze(game::levels::ParseRows(LevelAt(1)));
    EXPECT_EQ(analysis.minSwipes, 4);
    EXPECT_EQ(analysis.deadEndStates, 0);
}

TEST(Solver, ReportsAKnownDeadEnd) {
    // From the start, Down reaches the junction of the top row. Leaving the junction for either
    // end of that row before the pocket right of the start is painted strands the ball: the two
    // ends only reach each other. That is 4 states: each end, with the row partly or fully
    // painted.
    const Rows rows = {"1111111", "1000001", "1110111", "1112001", "1111111", "1111111"};
    const Analysis analysis = game::levels::Analyze(game::levels::ParseRows(rows));
    EXPECT_TRUE(analysis.solvable);
    // One route of five: Right and Left paint the pocket and return to the start, Down reaches the
    // junction, then Left and Right cover the row. The painted count goes 3, 3, 5, 7, 9 of 9 floor
    // cells.
    EXPECT_EQ(analysis.minSwipes, 5);
    EXPECT_EQ(analysis.deadEndStates, 4);
    EXPECT_EQ(Replay(rows, analysis.solution), "");
}

TEST(Solver, CannotCompleteAPitTheBallRollsOver) {
    // The ball never stops above the pit, so its cells stay dry whatever the player does.
    const Rows rows = {"111111", "120001", "111011", "111011", "111111"};
    const Analysis analysis = game::levels::Analyze(game::levels::ParseRows(rows));
    EXPECT_FALSE(analysis.solvable);
    EXPECT_EQ(analysis.minSwipes, -1);
    EXPECT_TRUE(analysis.solution.empty());
    EXPECT_TRUE(game::levels::Solve(game::levels::ParseRows(rows)).empty());
    EXPECT_GT(analysis.reachableStates, 0U);
    // Every reachable state counts as a dead end here, the start included, because none can
    // finish. The ball only shuttles between columns 1 and 4 and paints 4 of the 6 floor cells.
    EXPECT_EQ(analysis.deadEndStates, static_cast<int>(analysis.reachableStates));
}

TEST(Solver, CheckInvariantsNamesEachBrokenRule) {
    struct Case {
        const char* what;
        Rows rows;
        const char* expected;  // part of the reported problem
    };
    // The limits are probed from just outside: 4 columns, 5 rows and 9 floor cells must be
    // refused, while level 1 passes with 5, 6 and 10. The unsolvable grid has 10 floor cells on a
    // board 8 wide and 7 high, so it meets those minimums and fails on its pit.
    const std::vector<Case> cases = {
        {"ragged row", {"11111", "10001", "1010", "10101", "12001", "11111"}, "width"},
        {"too narrow", {"1111", "1001", "1001", "1001", "1201", "1111"}, "width"},
        {"too short", {"111111", "100001", "101101", "120001", "111111"}, "height"},
        {"open top", {"11011", "10001", "10101", "10101", "12001", "11111"}, "row 0"},
        {"open side", {"11111", "10001", "00101", "10101", "12001", "11111"}, "begin and end"},
        {"two starts", {"11111", "10021", "10101", "10101", "12001", "11111"}, "start"},
        {"no start", {"11111", "10001", "10101", "10101", "10001", "11111"}, "start"},
        {"unknown code", {"11111", "10001", "10131", "10101", "12001", "11111"}, "code"},
        {"too little floor", {"11111", "11001", "10101", "10101", "12001", "11111"}, "floor"},
        {"unsolvable",
         {"11111111", "12000001", "11110111", "11110111", "11110111", "11110111", "11111111"},
         "not solvable"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems =
            game::levels::CheckInvariants(game::levels::ParseRows(c.rows));
        // One grid may break several rules at once, so the expected words are looked for in the
        // whole list.
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.expected) != std::string::npos;
        })) << c.what;
    }
}

}  // namespace
