// Prints a --script that plays with the virtual gamepad alone, the way a player holding only a
// pad would: A on the consent screen and for Play, Start to open settings and B to close them,
// the d-pad along the solver's solution of each of the first LEVELS levels and A on each win
// panel; then B asks to quit, B answers No, B asks again and A answers Yes.
//   gamepad_script LEVELS
// A script's waits keep step with the game's own time, so they hold on a slow machine too.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Script.h"
#include "game/level/LevelGrids.h"
#include "game/level/solver/Moves.h"
#include "game/level/solver/Solver.h"

namespace {

void Pad(const std::string& button, double waitAfter, const char* why = nullptr) {
    std::printf("pad %s%s%s\nwait %g\n", button.c_str(), why ? "  # " : "", why ? why : "",
                waitAfter);
}

}  // namespace

int main(int argc, char** argv) {
    const int levels = argc == 2 ? std::atoi(argv[1]) : 0;
    const auto& rows = game::LevelRows();
    if (levels < 1 || levels > static_cast<int>(rows.size())) {
        std::fprintf(stderr, "usage: gamepad_script LEVELS (1 to %zu)\n", rows.size());
        return 2;
    }
    // Time for the window to come up and take the keyboard focus: SDL drops controller events
    // while none of its windows has it.
    std::printf("wait 4\n");
    // Each wait leaves room for what the press starts (a panel's animation, a roll of up to 0.7
    // s, the win panel 2 s after a win) with a margin.
    Pad("a", 2.5, "consent: accept");
    Pad("a", 2, "Play");
    Pad("start", 1, "settings open");
    Pad("b", 1, "settings close");
    for (int level = 1; level <= levels; ++level) {
        std::printf("# level %d\n", level);
        const std::vector<game::levels::Dir> moves =
            game::levels::Solve(game::levels::ParseRows(rows[static_cast<std::size_t>(level - 1)]));
        if (moves.empty()) {
            std::fprintf(stderr, "gamepad_script: level %d has no solution\n", level);
            return 1;
        }
        for (game::levels::Dir d : moves) Pad("dp" + app::SwipeWord(game::levels::KeyFor(d)), 1.2);
        std::printf("wait 3\n");
        Pad("a", 2, "next level");
    }
    Pad("b", 1, "quit?");
    Pad("b", 1, "no");
    Pad("b", 1, "quit?");
    Pad("a", 5, "yes");
    return 0;
}
