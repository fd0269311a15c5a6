/*
 * Turns the command line into either an Options value or an exit code with text to show. Options
 * are bound to the fields of one local Options, and CLI11 fills them while parsing, running the
 * validators attached to some of them on the way. A rule that involves two options is checked
 * after the parse but inside the same try block, so it fails through the same path as a bad value.
 * Fullscreen and size go through local variables and reach the Options once parsing has succeeded.
 * Nothing is printed and the process is not ended here; both are left to the caller.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>

namespace app {
namespace {

// A whole number from lo to hi, written in plain digits; the message names the bounds the way a
// person writes them (CLI11's own ranges print them as floating point).
CLI::Validator WholeNumber(long long lo, long long hi) {
    // The text serves twice: the error message quotes it, and CLI11 shows it as the value's
    // description in the help.
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            long long value = 0;
            const char* end = text.data() + text.size();
            // from_chars accepts no leading space or plus sign and stops at the first character
            // that is not part of the number, so at has to reach the end: "12x" stops at the x and
            // is refused. Empty text and a number too large for long long both set ec, so neither
            // gets as far as the range test.
            auto [at, ec] = std::from_chars(text.data(), end, value);
            if (ec != std::errc{} || at != end || value < lo || value > hi) {
                return "must be a whole number from " + range + ", not '" + text + "'";
            }
            // An empty string is how a CLI11 validator says the value is accepted.
            return "";
        },
        range);
}

// A folder named on the command line: an empty name would silently mean the current folder.
const CLI::Validator kNotEmpty(
    [](std::string& text) -> std::string { return text.empty() ? "must not be empty" : ""; },
    "DIR");

// Frame counters are 32-bit signed further down.
constexpr long long kMaxFrames = std::numeric_limits<std::int32_t>::max();

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    Options o;
    CLI::App cli{
        "Rollpaint: roll the ball through the maze and paint every floor cell.\n"
        "Swipe with the mouse or a finger, or use the arrow keys / WASD / a gamepad's d-pad.",
        "rollpaint"};
    cli.set_version_flag("--version", std::string("rollpaint ") + ROLLPAINT_VERSION);
    cli.add_flag("--headless", o.headless,
                 "Run without a window or sound, on a stepped clock (1/60 s per frame)");
    cli.add_option("--frames", o.frames, "Run this many frames, then exit with code 0")
        ->check(WholeNumber(1, kMaxFrames));
    cli.add_option("--data-dir", o.dataDir,
                   "Where progress is saved (default: $XDG_DATA_HOME/rollpaint or "
                   "~/.local/share/rollpaint)")
        ->check(kNotEmpty);
    // The upper bound is the largest value the 32-bit field holds, so an accepted number always
    // fits. The field is optional so that --seed 0 differs from no seed at all, for which Run
    // draws a random one.
    cli.add_option("--seed", o.seed,
                   "Seed of the random skin choice; same script + same seed = same run")
        ->check(WholeNumber(0, std::numeric_limits<std::uint32_t>::max()));
    cli.add_flag("--trace", o.trace,
                 "Print one JSON object per line on stdout for every observable event");
    cli.add_flag("--verbose", o.verbose,
                 "Also print what the game found on start (the sound device, missing controller "
                 "support) on stderr; errors are always printed");
    cli.add_flag("--dump-levels", o.dumpLevels, "Print every level grid and exit");
    cli.add_option("--script", o.script,
                   "Feed input from FILE, one command a line: wait SECONDS | drag DX DY | swipe "
                   "right|left|up|down "
                   "| key Right|Left|Up|Down | press BUTTON | pad "
                   "a|b|back|start|dpup|dpdown|dpleft|dpright "
                   "(a virtual gamepad; needs the window) | adclose | quit   (# starts a comment)")
        ->check(CLI::ExistingFile);
    cli.add_option("--lang", o.language, "Language of the texts, instead of the system's")
        ->check(CLI::IsMember({"ru", "en"}));
    cli.add_option("--ads", o.ads,
                   "The simulated ad network: online (loads in ~1 s), offline, or fail (no fill)")
        ->check(CLI::IsMember({"online", "offline", "fail"}));
    // Starting at 1 keeps 0 free to mean that autoplay was not asked for.
    cli.add_option("--autoplay", o.autoplay,
                   "Accept consent, then play this many levels with the solver's solutions (a demo "
                   "and soak test)")
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    // Kept apart from the Options because the field there has three states, and which one applies
    // depends on both flags together.
    bool fullscreen = false, windowed = false;
    cli.add_flag("--fullscreen", fullscreen,
                 "Start in fullscreen (F11 toggles; default: as the last run ended)");
    cli.add_flag("--windowed", windowed, "Start in a window (default: as the last run ended)");
    std::string size;
    cli.add_option("--size", size,
                   "Window size in pixels, WxH (default: the last run's, or 9:16 fitted to the "
                   "screen)")
        ->check([](const std::string& s) -> std::string {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            std::istringstream in(s);
            // Reads a number, one character and a number, then needs the next read to fail.
            // "540x960" passes; "540x" fails on the height, and "540x960p" fails because the p
            // lands in extra. Both bounds are themselves allowed.
            if (!(in >> w >> x >> h) || x != 'x' || in >> extra || w < 100 || h < 100 ||
                w > 16384 || h > 16384) {
                return "must be WIDTHxHEIGHT, e.g. 540x960, each between 100 and 16384";
            }
            return "";
        });
    cli.add_option("--screenshot", o.screenshot,
                   "Write the last shown frame to this PNG file when the game ends (needs the "
                   "window, so not with --headless)");
    cli.add_option("--assets", o.assetDir,
                   "Directory of scene.json and the sounds (default: ../share/rollpaint beside "
                   "the program)")
        ->check(kNotEmpty);
    try {
        cli.parse(argc, argv);
        // Needs the final value of both options, so it cannot be a validator on either one.
        // Throwing CLI11's own error type sends it to the handler below, which gives exit code 2.
        if (o.headless && !o.screenshot.empty()) {
            throw CLI::ValidationError("--screenshot",
                                       "needs the window, so it cannot be used with --headless");
        }
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version, with code 0. exit() writes the text to the
        // streams it is given, out for those two and err for real errors, and does not end the
        // process. CLI11's various error codes are folded into 2.
        std::ostringstream out, err;
        int code = cli.exit(e, out, err);
        ParseResult r;
        r.exitCode = code == 0 ? 0 : 2;
        r.output = code == 0 ? out.str() : err.str();
        r.toStderr = code != 0;
        return r;
    }
    // With neither flag the field stays empty, so the last run's window state applies. With both,
    // --windowed wins: true && !true gives false.
    if (fullscreen || windowed) o.fullscreen = fullscreen && !windowed;
    if (!size.empty()) {
        char x = 0;
        // The validator has already accepted this text, so the reads are not checked again; x only
        // swallows the separator.
        std::istringstream(size) >> o.width >> x >> o.height;
    }
    ParseResult r;
    r.options = o;
    return r;
}

}  // namespace app
