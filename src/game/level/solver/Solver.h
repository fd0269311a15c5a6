#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game::levels {

// Cell codes as they appear in level listings.
inline constexpr std::uint8_t kFloor = 0;
inline constexpr std::uint8_t kWall = 1;
inline constexpr std::uint8_t kStart = 2;

// Painted cells are tracked in a 128-bit set, so this is a hard ceiling for the search.
inline constexpr int kMaxSearchFloor = 128;

// grid[row][column]; row 0 is the first line of a listing.
using Grid = std::vector<std::vector<std::uint8_t>>;

// Up increases the row index, Down decreases it.
enum class Dir { Right, Left, Up, Down };

inline constexpr Dir kAllDirs[] = {Dir::Right, Dir::Left, Dir::Up, Dir::Down};

char DirLetter(Dir dir);  // 'R', 'L', 'U', 'D'

// Each character becomes its digit value; anything that is not '0'..'2' is left for
// CheckInvariants to report.
Grid ParseRows(const std::vector<std::string_view>& rows);

// Every rule a shipped level must satisfy, as human-readable problems; empty means ok.
std::vector<std::string> CheckInvariants(const Grid& grid);

// Number of floor cells (codes 0 and 2).
int CountFloor(const Grid& grid);

struct Analysis {
    bool solvable = false;      // some sequence of slides paints every floor cell
    int deadEndStates = 0;      // reachable states from which completion is impossible
    int minSwipes = -1;         // fewest slides to complete
    std::vector<Dir> solution;  // one shortest solution
    std::size_t reachableStates = 0;
    bool stateLimitHit = false;  // search gave up; only reachableStates is meaningful then
};

inline constexpr std::size_t kNoStateLimit = 0;

// Explores every state (ball position, painted cells) reachable from the start. A grid
// without exactly one start, or with more than kMaxSearchFloor floor cells, is unsolvable.
// maxStates lets a caller that screens many candidates abandon huge searches early.
Analysis Analyze(const Grid& grid, std::size_t maxStates = kNoStateLimit);

// One shortest solution, the one Analyze gives, found without exploring the states beyond it;
// empty when the grid cannot be completed or is complete from the start.
std::vector<Dir> Solve(const Grid& grid);

}  // namespace game::levels
