// Writes the shipped level table, src/game/level/LevelGrids.cpp.
//
//   cmake --build build --target level_generate
//   ./build/level_generate > src/game/level/LevelGrids.cpp
//
// Progress goes to stderr. The run takes well under a minute on a desktop and always produces
// the same output, because the random source is seeded with a constant and uses no library
// distributions. It writes nothing and exits non-zero if the table misses the bar.
//
// Each designed level is carved by rolling a ball through solid rock: every slide hollows out
// the cells it crosses and leaves the cell after its end as rock for good, so the carving path
// stays a valid (usually far from shortest) solution. Candidates are then screened with the
// solver and the closest fit to the level's difficulty target is kept.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/solver/Solver.h"

namespace game::levels {
namespace {

constexpr int kLevelCount = 80;
constexpr int kLargestLevel = 63;
constexpr int kLargestFloor = 87;

struct Size {
    int width;
    int height;
};

// Level n uses kSizes[n - 1].
constexpr std::array<Size, kLevelCount> kSizes = {{
    {5, 6},   {7, 7},   {7, 7},   {7, 7},   {9, 10},  {9, 10},  {9, 10},  {7, 7},    // 1-8
    {10, 10}, {9, 9},   {7, 7},   {9, 10},  {9, 10},  {9, 14},  {9, 10},  {9, 10},   // 9-16
    {9, 14},  {9, 10},  {9, 10},  {9, 10},  {9, 14},  {9, 14},  {9, 14},  {9, 14},   // 17-24
    {9, 14},  {9, 10},  {7, 7},   {9, 9},   {7, 7},   {9, 14},  {9, 11},  {8, 11},   // 25-32
    {9, 9},   {9, 14},  {9, 14},  {9, 14},  {9, 13},  {9, 14},  {10, 14}, {10, 14},  // 33-40
    {9, 14},  {9, 9},   {10, 14}, {10, 14}, {10, 13}, {10, 14}, {9, 14},  {10, 14},  // 41-48
    {10, 14}, {7, 9},   {10, 10}, {9, 19},  {10, 16}, {10, 17}, {10, 15}, {10, 14},  // 49-56
    {10, 18}, {10, 17}, {10, 17}, {10, 16}, {10, 17}, {10, 16}, {10, 18}, {9, 13},   // 57-64
    {9, 15},  {9, 14},  {10, 16}, {10, 16}, {11, 14}, {11, 14}, {11, 13}, {11, 16},  // 65-72
    {11, 15}, {11, 12}, {11, 15}, {11, 15}, {11, 14}, {9, 12},  {11, 17}, {10, 16},  // 73-80
}};

struct FixedLevel {
    int number;
    std::vector<std::string_view> rows;
};

// Hand-made levels that anchor the curve: the first lesson, the spiral, and the finale.
const std::vector<FixedLevel>& FixedLevels() {
    static const std::vector<FixedLevel> kFixed = {
        {1, {"11111", "10001", "10101", "10101", "12001", "11111"}},
        {5,
         {"111111111", "100000001", "101111101", "101000101", "101010101", "101010101", "101011101",
          "101000001", "121111111", "111111111"}},
        {80,
         {"1111111111", "1211111111", "1001111001", "1100111001", "1010011001", "1001001001",
          "1100100001", "1110011101", "1111000001", "1111111001", "1111111001", "1111111001",
          "1111111001", "1111111001", "1111111001", "1111111111"}},
    };
    return kFixed;
}

// splitmix64: tiny, and unlike the standard distributions it gives the same numbers everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

struct Target {
    int floor;
    int swipes;     // preferred fewest swipes
    int minSwipes;  // accepted range
    int maxSwipes;
    std::size_t states;  // keeps the whole table quick to verify
};

Target TargetFor(int level, Size size) {
    const int interior = (size.width - 2) * (size.height - 2);
    Target target{};
    // Floor follows both the level and the board: a big board with a thin trail looks empty,
    // while more than about two thirds floor stops being corridors.
    const int trend = 10 + (level - 1) * 9 / 10;
    target.floor = std::min((trend * 2 + interior) / 4, interior * 64 / 100);
    if (level == kLargestLevel) {
        target.floor = kLargestFloor;
    } else {
        target.floor = std::min(target.floor, kLargestFloor - 3);
    }
    target.swipes = 4 + (level * 22 + 50) / 100;
    target.minSwipes = target.swipes - 2;
    target.maxSwipes = target.swipes + 3;
    target.states = static_cast<std::size_t>(std::min(400 + 150 * level, 12000));
    return target;
}

std::uint8_t& At(Grid& grid, int row, int col) {
    return grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

std::uint8_t At(const Grid& grid, int row, int col) {
    return grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

bool IsFloor(std::uint8_t code) { return code == kFloor || code == kStart; }

// True when some 3x3 block containing (row, col) is all floor.
bool InOpenBlock(const Grid& grid, int row, int col) {
    const int height = static_cast<int>(grid.size());
    const int width = static_cast<int>(grid.front().size());
    for (int top = std::max(0, row - 2); top <= std::min(row, height - 3); ++top) {
        for (int left = std::max(0, col - 2); left <= std::min(col, width - 3); ++left) {
            bool open = true;
            for (int r = top; r < top + 3 && open; ++r) {
                for (int c = left; c < left + 3 && open; ++c) {
                    open = IsFloor(At(grid, r, c));
                }
            }
            if (open) {
                return true;
            }
        }
    }
    return false;
}

constexpr int kRowStep[4] = {0, 0, 1, -1};  // Right, Left, Up, Down
constexpr int kColStep[4] = {1, -1, 0, 0};

// Rolls a ball through rock until exactly `floorTarget` cells are hollow. `longBias` is the
// percentage of slides that run as far as they can, which trades many short stops for long
// corridors.
std::optional<Grid> Carve(Size size, int floorTarget, int longBias, Rng& rng) {
    const int height = size.height;
    const int width = size.width;
    Grid grid(static_cast<std::size_t>(height),
              std::vector<std::uint8_t>(static_cast<std::size_t>(width), kWall));
    // Rock that some earlier slide stopped against; hollowing it would change that slide.
    std::vector<std::vector<bool>> keep(static_cast<std::size_t>(height),
                                        std::vector<bool>(static_cast<std::size_t>(width)));
    auto inside = [&](int r, int c) {
        return r >= 1 && r <= height - 2 && c >= 1 && c <= width - 2;
    };

    int row = 1 + rng.Below(height - 2);
    int col = 1 + rng.Below(width - 2);
    At(grid, row, col) = kStart;
    int floor = 1;
    int lastDir = -1;
    std::vector<int> lengths;
    for (int attempt = 0; attempt < 2000 && floor < floorTarget; ++attempt) {
        const int d = rng.Below(4);
        if (d == lastDir) {
            continue;  // the ball already stopped against rock that way
        }
        lengths.clear();
        int r = row;
        int c = col;
        int hollowed = 0;
        for (int length = 1;; ++length) {
            r += kRowStep[d];
            c += kColStep[d];
            if (!inside(r, c) || keep[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) {
                break;
            }
            hollowed += IsFloor(At(grid, r, c)) ? 0 : 1;
            const int nextRow = r + kRowStep[d];
            const int nextCol = c + kColStep[d];
            const bool stops = !inside(nextRow, nextCol) || !IsFloor(At(grid, nextRow, nextCol));
            if (stops && floor + hollowed <= floorTarget) {
                lengths.push_back(length);
            }
        }
        if (lengths.empty()) {
            continue;
        }
        const int length =
            rng.Below(100) < longBias
                ? lengths.back()
                : lengths[static_cast<std::size_t>(rng.Below(static_cast<int>(lengths.size())))];
        std::vector<std::pair<int, int>> opened;
        r = row;
        c = col;
        bool open = false;
        for (int step = 0; step < length && !open; ++step) {
            r += kRowStep[d];
            c += kColStep[d];
            if (At(grid, r, c) == kWall) {
                At(grid, r, c) = kFloor;
                opened.emplace_back(r, c);
                open = InOpenBlock(grid, r, c);
            }
        }
        if (open) {
            for (auto [openRow, openCol] : opened) {
                At(grid, openRow, openCol) = kWall;
            }
            continue;
        }
        const int stopRow = r + kRowStep[d];
        const int stopCol = c + kColStep[d];
        if (inside(stopRow, stopCol)) {
            keep[static_cast<std::size_t>(stopRow)][static_cast<std::size_t>(stopCol)] = true;
        }
        floor += static_cast<int>(opened.size());
        row = r;
        col = c;
        lastDir = d;
    }
    if (floor != floorTarget) {
        return std::nullopt;
    }
    return grid;
}

// Slides the ball can make but never undo, because no route leads back to where it started
// them: one-way drops that punish going somewhere too early without ever stranding the player.
int CountOneWayDrops(const Grid& grid) {
    const int height = static_cast<int>(grid.size());
    const int width = static_cast<int>(grid.front().size());
    auto id = [&](int r, int c) { return static_cast<std::size_t>(r * width + c); };
    std::vector<std::vector<std::size_t>> moves(id(height, 0));
    std::size_t start = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (!IsFloor(At(grid, r, c))) {
                continue;
            }
            if (At(grid, r, c) == kStart) {
                start = id(r, c);
            }
            for (int d = 0; d < 4; ++d) {
                int endRow = r;
                int endCol = c;
                while (IsFloor(At(grid, endRow + kRowStep[d], endCol + kColStep[d]))) {
                    endRow += kRowStep[d];
                    endCol += kColStep[d];
                }
                if (endRow != r || endCol != c) {
                    moves[id(r, c)].push_back(id(endRow, endCol));
                }
            }
        }
    }
    auto reachableFrom = [&](std::size_t from) {
        std::vector<char> seen(moves.size(), 0);
        std::vector<std::size_t> pending{from};
        seen[from] = 1;
        while (!pending.empty()) {
            std::size_t cell = pending.back();
            pending.pop_back();
            for (std::size_t to : moves[cell]) {
                if (!seen[to]) {
                    seen[to] = 1;
                    pending.push_back(to);
                }
            }
        }
        return seen;
    };
    const std::vector<char> reached = reachableFrom(start);
    int drops = 0;
    for (std::size_t cell = 0; cell < moves.size(); ++cell) {
        // The start is left for good by design; only stops the player chose to make count.
        if (!reached[cell] || cell == start) {
            continue;
        }
        for (std::size_t to : moves[cell]) {
            drops += reachableFrom(to)[cell] ? 0 : 1;
        }
    }
    return drops;
}

// A level that leaves a whole interior row or column as rock looks lost in its frame.
bool FillsBoard(const Grid& grid) {
    const std::size_t height = grid.size();
    const std::size_t width = grid.front().size();
    std::vector<bool> rowUsed(height);
    std::vector<bool> colUsed(width);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            if (IsFloor(grid[r][c])) {
                rowUsed[r] = true;
                colUsed[c] = true;
            }
        }
    }
    return std::count(rowUsed.begin(), rowUsed.end(), true) == static_cast<long>(height) - 2 &&
           std::count(colUsed.begin(), colUsed.end(), true) == static_cast<long>(width) - 2;
}

// 2x2 floor squares: allowed, but single-width corridors make for sharper routes.
int CountSquares(const Grid& grid) {
    int squares = 0;
    for (std::size_t r = 0; r + 1 < grid.size(); ++r) {
        for (std::size_t c = 0; c + 1 < grid[r].size(); ++c) {
            squares += IsFloor(grid[r][c]) && IsFloor(grid[r][c + 1]) && IsFloor(grid[r + 1][c]) &&
                               IsFloor(grid[r + 1][c + 1])
                           ? 1
                           : 0;
        }
    }
    return squares;
}

Grid Mirror(const Grid& grid, bool flipRows, bool flipCols) {
    Grid out = grid;
    if (flipRows) {
        std::reverse(out.begin(), out.end());
    }
    if (flipCols) {
        for (auto& line : out) {
            std::reverse(line.begin(), line.end());
        }
    }
    return out;
}

bool SameUpToMirror(const Grid& a, const Grid& b) {
    for (int flips = 0; flips < 4; ++flips) {
        if (Mirror(a, (flips & 1) != 0, (flips & 2) != 0) == b) {
            return true;
        }
    }
    return false;
}

struct Level {
    Grid grid;
    Analysis analysis;
    int oneWay = 0;
};

constexpr int kMaxTries = 60000;
constexpr int kEnoughCandidates = 60;

std::optional<Level> Design(int number, const std::vector<Level>& earlier) {
    const Size size = kSizes[static_cast<std::size_t>(number - 1)];
    const Target target = TargetFor(number, size);
    Rng rng(0x5eed0000ULL + static_cast<std::uint64_t>(number) * 7919);
    std::optional<Level> best;
    long bestScore = 0;
    int candidates = 0;
    for (int attempt = 0; attempt < kMaxTries && candidates < kEnoughCandidates; ++attempt) {
        const int longBias = 10 + rng.Below(61);
        std::optional<Grid> grid = Carve(size, target.floor, longBias, rng);
        if (!grid || !FillsBoard(*grid)) {
            continue;
        }
        Analysis analysis = Analyze(*grid, target.states);
        if (analysis.stateLimitHit || !analysis.solvable || analysis.deadEndStates != 0 ||
            analysis.minSwipes < target.minSwipes || analysis.minSwipes > target.maxSwipes) {
            continue;
        }
        bool repeat = std::any_of(earlier.begin(), earlier.end(), [&](const Level& level) {
            return SameUpToMirror(level.grid, *grid);
        });
        if (repeat || !CheckInvariants(*grid).empty()) {
            continue;
        }
        ++candidates;
        const int oneWay = CountOneWayDrops(*grid);
        // Closeness to the difficulty target first. Then enough states to mean real choices,
        // but not so many that checking the table gets slow; fewer wide spots; and for later
        // levels a one-way drop or two.
        const long states = static_cast<long>(analysis.reachableStates);
        const long goal = static_cast<long>(target.states) / 4;
        long score = 1000L * std::abs(analysis.minSwipes - target.swipes);
        score += states < goal ? (goal - states) * 600 / goal
                               : (states - goal) * 300 / (static_cast<long>(target.states) - goal);
        score += 40L * CountSquares(*grid);
        if (number >= 30 && oneWay == 0) {
            score += 400;
        }
        if (!best || score < bestScore) {
            best = Level{*grid, analysis, oneWay};
            bestScore = score;
        }
    }
    return best;
}

std::string RowText(const std::vector<std::uint8_t>& line) {
    std::string text;
    for (std::uint8_t code : line) {
        text.push_back(static_cast<char>('0' + code));
    }
    return text;
}

int Median(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run() {
    std::vector<Level> levels;
    for (int number = 1; number <= kLevelCount; ++number) {
        auto fixed = std::find_if(FixedLevels().begin(), FixedLevels().end(),
                                  [&](const FixedLevel& level) { return level.number == number; });
        std::optional<Level> level;
        if (fixed != FixedLevels().end()) {
            Grid grid = ParseRows(fixed->rows);
            level = Level{grid, Analyze(grid), CountOneWayDrops(grid)};
        } else {
            level = Design(number, levels);
        }
        if (!level) {
            std::fprintf(stderr, "level %d: no candidate met the bar\n", number);
            return 1;
        }
        std::fprintf(stderr, "level %2d: floor %2d, %2d swipes, %6zu states, %d one-way\n", number,
                     CountFloor(level->grid), level->analysis.minSwipes,
                     level->analysis.reachableStates, level->oneWay);
        levels.push_back(std::move(*level));
    }

    std::vector<int> early;
    std::vector<int> late;
    std::size_t totalStates = 0;
    for (int number = 1; number <= kLevelCount; ++number) {
        const Analysis& analysis = levels[static_cast<std::size_t>(number - 1)].analysis;
        totalStates += analysis.reachableStates;
        if (number >= 2 && number <= 20) {
            early.push_back(analysis.minSwipes);
        }
        if (number >= 61 && number <= 79) {
            late.push_back(analysis.minSwipes);
        }
    }
    std::fprintf(stderr, "swipe medians: levels 2-20 %d, levels 61-79 %d; %zu states in all\n",
                 Median(early), Median(late), totalStates);
    if (Median(late) < 2 * Median(early)) {
        std::fprintf(stderr, "late levels are not hard enough\n");
        return 1;
    }
    for (int number = 1; number <= kLevelCount; ++number) {
        const Level& level = levels[static_cast<std::size_t>(number - 1)];
        if (std::vector<std::string> problems = CheckInvariants(level.grid); !problems.empty()) {
            std::fprintf(stderr, "level %d: %s\n", number, problems.front().c_str());
            return 1;
        }
        if (level.analysis.deadEndStates != 0) {
            std::fprintf(stderr, "level %d: %d dead-end states\n", number,
                         level.analysis.deadEndStates);
            return 1;
        }
    }

    // One constant array per level keeps the table out of any function body, which keeps
    // compile times and debug info small.
    std::printf(
        "// Generated by tools/levels/generate.cpp (see there to regenerate); do not edit.\n");
    std::printf("#include \"game/level/LevelGrids.h\"\n\n#include <span>\n\n");
    std::printf("namespace game {\n\nnamespace {\n\n");
    std::printf("// One row per line, so each level reads as a picture.\n// clang-format off\n\n");
    for (int number = 1; number <= kLevelCount; ++number) {
        const Level& level = levels[static_cast<std::size_t>(number - 1)];
        const Size size = kSizes[static_cast<std::size_t>(number - 1)];
        std::printf("// Level %d: %dx%d, %d floor, %d swipes\n", number, size.width, size.height,
                    CountFloor(level.grid), level.analysis.minSwipes);
        std::printf("constexpr std::string_view kLevel%02d[] = {\n", number);
        for (const auto& line : level.grid) {
            std::printf("    \"%s\",\n", RowText(line).c_str());
        }
        std::printf("};\n\n");
    }
    std::printf("constexpr std::span<const std::string_view> kLevels[] = {\n");
    for (int number = 1; number <= kLevelCount; ++number) {
        std::printf("%skLevel%02d,%s", number % 8 == 1 ? "    " : " ", number,
                    number % 8 == 0 ? "\n" : "");
    }
    std::printf("};\n\n// clang-format on\n\n} // namespace\n\n");
    std::printf("const std::vector<std::vector<std::string_view>>& LevelRows() {\n");
    std::printf("    static const std::vector<std::vector<std::string_view>> kRows = [] {\n");
    std::printf("        std::vector<std::vector<std::string_view>> rows;\n");
    std::printf("        for (std::span<const std::string_view> level : kLevels) {\n");
    std::printf("            rows.emplace_back(level.begin(), level.end());\n");
    std::printf("        }\n        return rows;\n    }();\n    return kRows;\n}\n\n");
    std::printf("} // namespace game\n");
    return 0;
}

}  // namespace
}  // namespace game::levels

int main() { return game::levels::Run(); }
