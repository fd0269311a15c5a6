#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// Everything the command line can set.
struct Options {
    bool headless = false;
    long long frames = 0;  // 0: until the game quits
    std::string dataDir;   // empty: the default save directory
    std::optional<std::uint32_t> seed;
    bool trace = false;
    bool verbose = false;  // informational lines on stderr, not only errors
    bool dumpLevels = false;
    std::string script;
    std::string language;  // "ru", "en" or empty for the system's
    std::string ads = "online";
    int autoplay = 0;
    // Asked for on the command line; otherwise the window comes back as the last run left it.
    std::optional<bool> fullscreen;
    int width = 0, height = 0;  // 0: not asked for
    std::string screenshot;
    std::string assetDir;
};

// The outcome of parsing: either options to run with, or an exit code (0 after --help or
// --version, 2 for bad input) with the text to print.
struct ParseResult {
    std::optional<Options> options;
    int exitCode = 0;
    std::string output;
    bool toStderr = false;
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

}  // namespace app
