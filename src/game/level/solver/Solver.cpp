/*
 * Solves and checks levels by searching over states, each a set of painted floor cells plus the
 * ball's resting cell. IndexFloor numbers the floor and works out the slides in advance, Explore
 * walks the states breadth-first through a hash table, and PathToFirstComplete reads the swipes
 * back from the parent links. Solve stops at the first complete state, while Analyze explores on
 * and also counts the states from which the level can no longer be finished. CheckInvariants tests
 * the shape of a grid first and runs Analyze last.
 */
#include "game/level/solver/Solver.h"

#include <algorithm>
#include <array>

namespace game::levels {

namespace {

// Widths and heights include the surrounding walls; the floor limits further down include the
// ball's starting cell.
constexpr int kMinWidth = 5;
constexpr int kMaxWidth = 11;
constexpr int kMinHeight = 6;
constexpr int kMaxHeight = 19;
constexpr int kMinFloor = 10;
constexpr int kMaxFloor = 87;

// A set of floor indices 0 to 127, small enough to copy, merge and compare in a few operations for
// each move tried.
struct Bits128 {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;

    void Set(int bit) {
        // Shifting a 64-bit value by 64 or more is undefined, so higher bits go to the second
        // word: 70 becomes bit 6 of hi.
        if (bit < 64) {
            lo |= std::uint64_t{1} << bit;
        } else {
            hi |= std::uint64_t{1} << (bit - 64);
        }
    }
    Bits128 operator|(const Bits128& other) const { return {lo | other.lo, hi | other.hi}; }
    bool operator==(const Bits128& other) const = default;
};

// Only resting positions are states; cells passed on the way show up in painted alone. Two visits
// to a cell with different paint are different states.
struct State {
    Bits128 painted;
    std::uint8_t pos = 0;  // floor cell index
};

// Both steps, the xor with a shifted copy and the multiplication by an odd number, can be undone,
// so different inputs give different results. Spreading the bits matters because the table picks a
// slot from the low ones.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t HashState(const State& s) {
    return Mix(s.painted.lo ^ Mix(s.painted.hi ^ (std::uint64_t{s.pos} << 56 | s.pos)));
}

// Open addressing keeps the search compact: the table only holds indices into the state list.
class StateTable {
public:
    StateTable() { Clear(); }

    // Empties the table and keeps its memory for the next search.
    void Clear() {
        // Goes back to the small slot count, yet both vectors keep their capacity, so a later
        // search of similar size needs little new memory.
        slots_.assign(kFirstSlots, kEmpty);
        states_.clear();
    }

    // Returns the index of the state, adding it if new; `added` tells which.
    std::uint32_t Intern(const State& s, bool& added) {
        // Keeps the table at most half full, so a probe always meets an empty slot and the loop
        // below ends. The first 4096 slots hold 2048 states; the next call doubles them.
        if ((states_.size() + 1) * 2 > slots_.size()) {
            Grow();
        }
        // The slot count starts as a power of two and doubles, so masking equals taking the
        // remainder.
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = HashState(s) & mask;; i = (i + 1) & mask) {
            std::uint32_t slot = slots_[i];
            if (slot == kEmpty) {
                // The index is taken before the push, so it is the position the new state is about
                // to get. Indices are handed out in order of arrival, which Explore relies on.
                slots_[i] = static_cast<std::uint32_t>(states_.size());
                states_.push_back(s);
                added = true;
                return slots_[i];
            }
            const State& existing = states_[slot];
            if (existing.pos == s.pos && existing.painted == s.painted) {
                added = false;
                return slot;
            }
        }
    }

    // The reference lasts until the next Intern that adds a state, as the list may then move in
    // memory.
    const State& operator[](std::size_t index) const { return states_[index]; }
    std::size_t Size() const { return states_.size(); }

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffU;
    static constexpr std::size_t kFirstSlots = 1 << 12;

    void Grow() {
        spare_.assign(slots_.size() * 2, kEmpty);
        std::size_t mask = spare_.size() - 1;
        for (std::uint32_t index = 0; index < states_.size(); ++index) {
            std::size_t i = HashState(states_[index]) & mask;
            // The states are already known to differ, so finding a free slot is enough and none
            // are compared.
            while (spare_[i] != kEmpty) {
                i = (i + 1) & mask;
            }
            spare_[i] = index;
        }
        slots_.swap(spare_);
    }

    std::vector<std::uint32_t> slots_;
    // The slots before the last growth: their memory is reused by the next.
    std::vector<std::uint32_t> spare_;
    std::vector<State> states_;
};

// The result of one swipe from one cell. The set covers the starting cell, the cells passed and
// the one where the ball stops.
struct Slide {
    int end = -1;  // floor index where the ball stops; -1 when a wall is directly next
    Bits128 painted;
};

std::uint8_t CellAt(const Grid& grid, int row, int col) {
    // Everything outside the grid counts as wall, so a slide stops at the edge even without a
    // border and rows of unequal length can be read.
    if (row < 0 || row >= static_cast<int>(grid.size())) {
        return kWall;
    }
    const auto& line = grid[static_cast<std::size_t>(row)];
    if (col < 0 || col >= static_cast<int>(line.size())) {
        return kWall;
    }
    return line[static_cast<std::size_t>(col)];
}

bool IsFloorCode(std::uint8_t code) { return code == kFloor || code == kStart; }

void Step(Dir dir, int& row, int& col) {
    switch (dir) {
    case Dir::Right: ++col; break;
    case Dir::Left: --col; break;
    // Up raises the row number, so row 0 is the bottom row as the player sees it.
    case Dir::Up: ++row; break;
    case Dir::Down: --row; break;
    }
}

}  // namespace

char DirLetter(Dir dir) {
    switch (dir) {
    case Dir::Right: return 'R';
    case Dir::Left: return 'L';
    case Dir::Up: return 'U';
    case Dir::Down: return 'D';
    }
    return '?';
}

Grid ParseRows(const std::vector<std::string_view>& rows) {
    Grid grid;
    grid.reserve(rows.size());
    for (std::string_view row : rows) {
        std::vector<std::uint8_t> line;
        line.reserve(row.size());
        for (char c : row) {
            // Nothing is checked here: '.' (46) becomes 46 - 48 = -2, stored as 254, and is left
            // for CheckInvariants to report as an unknown code.
            line.push_back(static_cast<std::uint8_t>(c - '0'));
        }
        grid.push_back(std::move(line));
    }
    return grid;
}

int CountFloor(const Grid& grid) {
    int count = 0;
    for (const auto& line : grid) {
        count += static_cast<int>(std::count_if(line.begin(), line.end(), IsFloorCode));
    }
    return count;
}

// Gathers the problems instead of stopping at the first; an empty list means none were found.
std::vector<std::string> CheckInvariants(const Grid& grid) {
    std::vector<std::string> problems;
    const int height = static_cast<int>(grid.size());
    const int width = grid.empty() ? 0 : static_cast<int>(grid.front().size());
    bool rectangular = true;
    for (int row = 0; row < height; ++row) {
        const int rowWidth = static_cast<int>(grid[static_cast<std::size_t>(row)].size());
        if (rowWidth != width) {
            problems.push_back("row " + std::to_string(row) + " has width " +
                               std::to_string(rowWidth) + ", row 0 has " + std::to_string(width));
            rectangular = false;
        }
    }
    if (width < kMinWidth || width > kMaxWidth) {
        problems.push_back("width " + std::to_string(width) + " outside " +
                           std::to_string(kMinWidth) + ".." + std::to_string(kMaxWidth));
    }
    if (height < kMinHeight || height > kMaxHeight) {
        problems.push_back("height " + std::to_string(height) + " outside " +
                           std::to_string(kMinHeight) + ".." + std::to_string(kMaxHeight));
    }
    // The checks that follow use the first row's width for all rows, so they need a full rectangle
    // with at least one cell.
    if (!rectangular || height == 0 || width == 0) {
        return problems;
    }

    for (int row : {0, height - 1}) {
        for (int col = 0; col < width; ++col) {
            if (CellAt(grid, row, col) != kWall) {
                problems.push_back("row " + std::to_string(row) + " is not all walls");
                // One report per row is enough, however many gaps it has.
                break;
            }
        }
    }
    for (int row = 0; row < height; ++row) {
        if (CellAt(grid, row, 0) != kWall || CellAt(grid, row, width - 1) != kWall) {
            problems.push_back("row " + std::to_string(row) +
                               " does not begin and end with a wall");
        }
    }

    int starts = 0;
    bool badCode = false;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            std::uint8_t code = CellAt(grid, row, col);
            starts += code == kStart ? 1 : 0;
            // Just the first unknown code is reported, so a garbled grid does not flood the list.
            if (code > kStart && !badCode) {
                problems.push_back("unknown cell code at row " + std::to_string(row) + ", column " +
                                   std::to_string(col));
                badCode = true;
            }
        }
    }
    if (starts != 1) {
        problems.push_back("expected one ball start, found " + std::to_string(starts));
    }
    const int floor = CountFloor(grid);
    if (floor < kMinFloor || floor > kMaxFloor) {
        problems.push_back("floor count " + std::to_string(floor) + " outside " +
                           std::to_string(kMinFloor) + ".." + std::to_string(kMaxFloor));
    }
    // The search is the costly part and needs a single start and a floor it can index. A larger
    // floor gets no verdict on solvability here.
    if (starts == 1 && !badCode && floor <= kMaxSearchFloor && !Analyze(grid).solvable) {
        problems.push_back("not solvable");
    }
    return problems;
}

namespace {

// The floor of a grid indexed so that a painted set is a plain bitset, with every slide from
// every cell worked out once.
struct Board {
    // Indexed by floor cell, then by direction in the order of kAllDirs; empty when the grid
    // cannot be searched.
    std::vector<std::array<Slide, 4>> slides;
    // The set of all floor cells; a state is complete when its painted set equals this.
    Bits128 full;
    int start = -1;
};

// Empty slides when the grid has no single start or too much floor to search.
Board IndexFloor(const Grid& grid) {
    Board board;
    std::vector<std::vector<int>> index(grid.size());
    std::vector<std::pair<int, int>> cells;
    int starts = 0;
    for (std::size_t row = 0; row < grid.size(); ++row) {
        index[row].assign(grid[row].size(), -1);
        for (std::size_t col = 0; col < grid[row].size(); ++col) {
            if (!IsFloorCode(grid[row][col])) {
                continue;
            }
            if (grid[row][col] == kStart) {
                board.start = static_cast<int>(cells.size());
                ++starts;
            }
            // Floor cells are numbered row by row as they are met, walls keep -1. The row 1 0 0 1
            // at the top of the list yields indices 0 and 1.
            index[row][col] = static_cast<int>(cells.size());
            cells.emplace_back(static_cast<int>(row), static_cast<int>(col));
        }
    }
    const int floorCount = static_cast<int>(cells.size());
    // The return leaves slides empty, which is what Solve and Analyze test for. A grid without
    // floor ends here too, having no start.
    if (starts != 1 || floorCount > kMaxSearchFloor) {
        return board;
    }
    for (int i = 0; i < floorCount; ++i) {
        board.full.Set(i);
    }
    board.slides.resize(cells.size());
    for (int i = 0; i < floorCount; ++i) {
        for (int d = 0; d < 4; ++d) {
            Dir dir = kAllDirs[d];
            auto [row, col] = cells[static_cast<std::size_t>(i)];
            Slide& slide = board.slides[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)];
            slide.painted.Set(i);
            // Moves one cell at a time until the next is not floor. In the row 1 0 0 1, a swipe
            // right from index 0 ends at 1 and paints both; a swipe left never moves and leaves
            // end at -1.
            for (;;) {
                int nextRow = row;
                int nextCol = col;
                Step(dir, nextRow, nextCol);
                if (!IsFloorCode(CellAt(grid, nextRow, nextCol))) {
                    break;
                }
                row = nextRow;
                col = nextCol;
                slide.end = index[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
                slide.painted.Set(slide.end);
            }
        }
    }
    return board;
}

// What a breadth-first search from the start found: every state in the order reached (the
// state list doubles as the queue), how each was first reached, and, when kept, every edge.
struct Exploration {
    StateTable table;
    // Both parent lists run parallel to the table: entry i tells from which state, and by which
    // direction, state i was first reached. The start has parent -1.
    std::vector<std::int32_t> parent;
    std::vector<std::uint8_t> parentDir;
    // The target state for each direction, or -1 where the ball cannot move; filled for
    // Until::AllStates only.
    std::vector<std::array<std::int32_t, 4>> next;
    std::int32_t firstComplete = -1;
    bool stateLimitHit = false;

    // Forgets the last search and keeps its memory.
    void Clear() {
        table.Clear();
        parent.clear();
        parentDir.clear();
        next.clear();
        firstComplete = -1;
        stateLimitHit = false;
    }
};

enum class Until { AllStates, FirstComplete };

// Breadth-first, so the first complete state found is at the fewest swipes. Stopping at it
// keeps no edges: only the path to it is wanted then.
void Explore(const Board& board, std::size_t maxStates, Until until, Exploration& out) {
    bool added = false;
    Bits128 startPainted;
    startPainted.Set(board.start);
    out.table.Intern({startPainted, static_cast<std::uint8_t>(board.start)}, added);
    out.parent.push_back(-1);
    out.parentDir.push_back(0);
    // A floor of one cell is complete before any swipe.
    out.firstComplete = startPainted == board.full ? 0 : -1;
    const bool keepEdges = until == Until::AllStates;

    // The size is read anew each round because the loop body appends the states still to be
    // visited.
    for (std::size_t current = 0; current < out.table.Size(); ++current) {
        if (!keepEdges && out.firstComplete >= 0) {
            return;
        }
        if (keepEdges) {
            out.next.push_back({-1, -1, -1, -1});
        }
        // A copy, not a reference: Intern below may reallocate the list it comes from.
        const State state = out.table[current];
        // The level ends here, so complete states are not expanded; their edges stay -1.
        if (state.painted == board.full) {
            continue;
        }
        for (int d = 0; d < 4; ++d) {
            const Slide& slide = board.slides[state.pos][static_cast<std::size_t>(d)];
            if (slide.end < 0) {
                continue;
            }
            // Paint is only ever added, so the new set is the union of the old one and the
            // slide's.
            State moved{state.painted | slide.painted, static_cast<std::uint8_t>(slide.end)};
            std::uint32_t target = out.table.Intern(moved, added);
            if (keepEdges) {
                out.next[current][static_cast<std::size_t>(d)] = static_cast<std::int32_t>(target);
            }
            // A known state keeps its first parent, which lies on a shortest way to it; the edge
            // above is still recorded, as Analyze needs all of them.
            if (!added) {
                continue;
            }
            out.parent.push_back(static_cast<std::int32_t>(current));
            out.parentDir.push_back(static_cast<std::uint8_t>(d));
            if (out.firstComplete < 0 && moved.painted == board.full) {
                out.firstComplete = static_cast<std::int32_t>(target);
            }
        }
        // Tested after all four directions, so the table can end slightly above maxStates.
        if (maxStates != kNoStateLimit && out.table.Size() > maxStates) {
            out.stateLimitHit = true;
            return;
        }
    }
}

std::vector<Dir> PathToFirstComplete(const Exploration& found) {
    std::vector<Dir> path;
    // Follows the parents from the complete state back to the start, collecting swipes last to
    // first, hence the reversal. The result is empty both when no complete state was found and
    // when the start is already complete.
    for (std::int32_t s = found.firstComplete;
         s >= 0 && found.parent[static_cast<std::size_t>(s)] >= 0;
         s = found.parent[static_cast<std::size_t>(s)]) {
        path.push_back(kAllDirs[found.parentDir[static_cast<std::size_t>(s)]]);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

// Returns a shortest list of swipes. An empty list can mean a grid that cannot be searched, one
// without a solution, or one needing no swipe.
std::vector<Dir> Solve(const Grid& grid) {
    const Board board = IndexFloor(grid);
    if (board.slides.empty()) {
        return {};
    }
    // Solutions are asked for level after level (autoplay): one search's memory, grown to the
    // largest so far, serves them all, rather than each mapping and touching fresh pages.
    thread_local Exploration found;
    found.Clear();
    Explore(board, kNoStateLimit, Until::FirstComplete, found);
    return PathToFirstComplete(found);
}

Analysis Analyze(const Grid& grid, std::size_t maxStates) {
    Analysis result;
    const Board board = IndexFloor(grid);
    if (board.slides.empty()) {
        return result;
    }
    Exploration found;
    Explore(board, maxStates, Until::AllStates, found);
    const std::size_t count = found.table.Size();
    result.reachableStates = count;
    // A cut-off search lacks part of the graph, so solvability and dead ends are left at their
    // defaults; only the count so far and the flag are filled in.
    if (found.stateLimitHit) {
        result.stateLimitHit = true;
        return result;
    }
    result.solvable = found.firstComplete >= 0;
    if (result.solvable) {
        result.solution = PathToFirstComplete(found);
        result.minSwipes = static_cast<int>(result.solution.size());
    }

    // A state can still finish exactly when a complete state is reachable from it, so walk the
    // reversed edges back from every complete state.
    std::vector<std::uint32_t> reverseStart(count + 1, 0);
    // Counts the edges into each state, one place further on, so that the running sum turns counts
    // into starting offsets. With 0, 2 and 1 incoming edges, 0 0 2 1 becomes 0 0 2 3: state 1 owns
    // positions 0 and 1, state 2 position 2.
    for (const auto& edges : found.next) {
        for (std::int32_t target : edges) {
            if (target >= 0) {
                ++reverseStart[static_cast<std::size_t>(target) + 1];
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        reverseStart[i + 1] += reverseStart[i];
    }
    std::vector<std::uint32_t> reverseEdges(reverseStart[count]);
    // A separate write position per state; reverseStart must stay intact, as the walk below reads
    // its ranges.
    std::vector<std::uint32_t> fill(reverseStart.begin(), reverseStart.end() - 1);
    for (std::size_t source = 0; source < count; ++source) {
        for (std::int32_t target : found.next[source]) {
            if (target >= 0) {
                // Two directions that lead to the same state enter the source twice, which the
                // canFinish mark makes harmless.
                reverseEdges[fill[static_cast<std::size_t>(target)]++] =
                    static_cast<std::uint32_t>(source);
            }
        }
    }
    std::vector<char> canFinish(count, 0);
    std::vector<std::uint32_t> pending;
    for (std::size_t i = 0; i < count; ++i) {
        if (found.table[i].painted == board.full) {
            canFinish[i] = 1;
            pending.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // The order of the walk does not matter, so a stack will do. States are marked when pushed,
    // which keeps any from entering twice and ends the loop even where swipes lead in circles.
    while (!pending.empty()) {
        std::uint32_t s = pending.back();
        pending.pop_back();
        for (std::uint32_t e = reverseStart[s]; e < reverseStart[s + 1]; ++e) {
            std::uint32_t source = reverseEdges[e];
            if (!canFinish[source]) {
                canFinish[source] = 1;
                pending.push_back(source);
            }
        }
    }
    // Unmarked states are those with no way left to a complete one; in an unsolvable level that is
    // every reachable state, the start included.
    result.deadEndStates = static_cast<int>(std::count(canFinish.begin(), canFinish.end(), 0));
    return result;
}

}  // namespace game::levels
