// Prepares a save directory that opens on one level with the consent already given, writes a
// play script that wins it with the solver's solution (the caller appends what comes after the
// win), and prints the board's piece counts and when the script's last move is over.
// Usage: floor_level_setup DATA_DIR SCRIPT_FILE [LEVEL]   (LEVEL is one-based, default 80)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Script.h"
#include "game/level/LevelGrids.h"
#include "game/level/solver/Moves.h"
#include "game/level/solver/Solver.h"
#include "platform/desktop/SqlitePrefs.h"

namespace {

// The ball rolls 10 cells a second; the margin covers its stop and the impact settling, after
// which the next swipe is taken.
constexpr double kCellsPerSecond = 10;
constexpr double kMoveMargin = 0.25;
// The Play press comes once the first frames are up; swipes are taken 0.8 s after it.
constexpr double kBeforePlay = 0.5;
constexpr double kAfterPlay = 1.0;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR SCRIPT_FILE [LEVEL]\n", argv[0]);
        return 2;
    }
    const auto& all = game::LevelRows();
    int level = argc > 3 ? std::atoi(argv[3]) : 80;
    if (level < 1 || level > static_cast<int>(all.size())) {
        std::fprintf(stderr, "level must be 1..%zu\n", all.size());
        return 2;
    }
    game::levels::Grid grid = game::levels::ParseRows(all[static_cast<std::size_t>(level - 1)]);
    game::levels::Analysis analysis = game::levels::Analyze(grid);
    if (!analysis.solvable) {
        std::fprintf(stderr, "level %d has no solution\n", level);
        return 1;
    }

    std::string error;
    auto prefs = engine::SqlitePrefs::Open(argv[1], &error);
    if (!prefs) {
        std::fprintf(stderr, "cannot open the save store: %s\n", error.c_str());
        return 1;
    }
    prefs->SetInt("Level", level - 1);  // stored zero-based
    prefs->SetInt("PrivacyPolicyOnStart", 1);

    int walls = 0, floor = 0, row = 0, col = 0;
    for (std::size_t r = 0; r < grid.size(); ++r) {
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            if (grid[r][c] == game::levels::kWall) {
                ++walls;
                continue;
            }
            ++floor;
            if (grid[r][c] == game::levels::kStart) {
                row = static_cast<int>(r);
                col = static_cast<int>(c);
            }
        }
    }

    std::ofstream script(argv[2]);
    double t = kBeforePlay + kAfterPlay;
    script << "wait " << kBeforePlay << "\npress nextButton\nwait " << kAfterPlay << "\n";
    auto open = [&](int r, int c) {
        return r >= 0 && c >= 0 && r < static_cast<int>(grid.size()) &&
               c < static_cast<int>(grid[static_cast<std::size_t>(r)].size()) &&
               grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] !=
                   game::levels::kWall;
    };
    for (game::levels::Dir d : analysis.solution) {
        // Up raises the row index, as the solver counts it.
        int dr = d == game::levels::Dir::Up ? 1 : d == game::levels::Dir::Down ? -1 : 0;
        int dc = d == game::levels::Dir::Right ? 1 : d == game::levels::Dir::Left ? -1 : 0;
        int cells = 0;
        while (open(row + dr, col + dc)) {
            row += dr;
            col += dc;
            ++cells;
        }
        double seconds = cells / kCellsPerSecond + kMoveMargin;
        script << "swipe " << app::SwipeWord(game::levels::KeyFor(d)) << "\nwait " << seconds
               << "\n";
        t += seconds;
    }
    if (!script.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    // One line the bench reads: pieces are what the board draws besides the ball (walls, floor
    // tiles, and a base block under each floor tile); rows are the board, in the table's order, for
    // the browser's floor page.
    std::string rows;
    for (std::string_view r : all[static_cast<std::size_t>(level - 1)])
        rows += (rows.empty() ? "" : ",") + std::string(r);
    std::printf("level=%d walls=%d floor=%d pillars=%d pieces=%d moves=%zu won_by_ms=%d rows=%s\n",
                level, walls, floor, floor, walls + 2 * floor, analysis.solution.size(),
                static_cast<int>(std::ceil(t * 1000)), rows.c_str());
    return 0;
}
