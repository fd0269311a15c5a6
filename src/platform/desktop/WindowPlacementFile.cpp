/*
 * Turns a window's placement into short key=value text and back, and keeps that text on disk.
 * Reading takes a bounded chunk of the file and hands it to the parser, which yields a placement
 * only when all five keys have values in range; the reason for a refusal travels back through the
 * problem string. Writing formats the placement into a sibling file, then renames that over the
 * old one.
 */
#include "platform/desktop/WindowPlacementFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/desktop/SaveFileReplace.h"

namespace engine {
namespace {

// Bigger than any file this code writes: a file this size is not ours.
constexpr std::size_t kMaxFileBytes = 4096;

// The order is shared: ranges and values in ParseWindowPlacement use the same indices, and so does
// the code that fills the result.
constexpr std::array<std::string_view, 5> kKeys = {"x", "y", "width", "height", "fullscreen"};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Dropping '\r' lets a file with CRLF line ends parse.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string Range(int lo, int hi) { return std::to_string(lo) + " to " + std::to_string(hi); }

}  // namespace

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text, std::string* problem) {
    std::array<std::optional<int>, kKeys.size()> values;
    const std::array<std::pair<int, int>, kKeys.size()> ranges = {{
        {-kMaxWindowCoordinate, kMaxWindowCoordinate},
        {-kMaxWindowCoordinate, kMaxWindowCoordinate},
        {kMinWindowSide, kMaxWindowSide},
        {kMinWindowSide, kMaxWindowSide},
        {0, 1},
    }};
    auto fail = [problem](const std::string& why) {
        if (problem) *problem = why;
        return std::nullopt;
    };
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline uses up all the remaining text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail("line " + std::to_string(lineNo) + " is not key=value");
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view value = Trim(line.substr(eq + 1));
        // An unknown key matches nothing and is passed over; a repeated key overwrites the earlier
        // value, so the last one wins.
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            if (key != kKeys[i]) continue;
            int number = 0;
            auto [at, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            auto [lo, hi] = ranges[i];
            // from_chars stops at the first character it can't use, so "12px" parses as 12 but
            // leaves at short of the end and is refused. Empty text and int overflow show up in
            // ec.
            if (ec != std::errc{} || at != value.data() + value.size() || number < lo ||
                number > hi) {
                return fail(std::string(key) + " must be a whole number from " + Range(lo, hi) +
                            ", not '" + std::string(value) + "'");
            }
            values[i] = number;
        }
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (!values[i]) return fail("no " + std::string(kKeys[i]));
    }
    WindowPlacement p;
    p.x = *values[0];
    p.y = *values[1];
    p.width = *values[2];
    p.height = *values[3];
    p.fullscreen = *values[4] == 1;
    return p;
}

// The '#' line is one the parser skips. Ranges aren't checked here, so a placement outside them is
// written but refused on reading.
std::string FormatWindowPlacement(const WindowPlacement& p) {
    return "# Where the game's window was when it last closed.\nx=" + std::to_string(p.x) +
           "\ny=" + std::to_string(p.y) + "\nwidth=" + std::to_string(p.width) +
           "\nheight=" + std::to_string(p.height) + "\nfullscreen=" + (p.fullscreen ? "1" : "0") +
           "\n";
}

std::optional<WindowPlacement> ReadWindowPlacement(const std::filesystem::path& file,
                                                   std::string* problem) {
    if (problem) problem->clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        // The extra byte tells a file at the limit from a larger one: 4096 bytes pass, while 4097
        // or more fill the buffer and are refused.
        text.resize(kMaxFileBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    std::string why;
    std::optional<WindowPlacement> placement;
    // A file shorter than the buffer sets the fail bit together with eof, so only failure without
    // eof means the open or read went wrong.
    if (!in && !in.eof()) {
        why = "cannot be read";
    } else if (text.size() > kMaxFileBytes) {
        why = "is too large";
    } else {
        placement = ParseWindowPlacement(text, &why);
    }
    if (!placement && problem) *problem = file.string() + ": " + why;
    return placement;
}

bool WriteWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement,
                          std::string* problem) {
    auto fail = [&](const std::string& what, int error) {
        if (problem) *problem = what + ": " + std::strerror(error);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return fail(file.parent_path().string(), ec.value());
    // Staying in the same folder keeps the rename within one filesystem, where it replaces the old
    // file in one step.
    std::filesystem::path partial = file;
    partial += ".new";
    const std::string text = FormatWindowPlacement(placement);
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(partial.string(), errno);
    // The data is synced before the rename, so the final name isn't given to contents that a power
    // loss could still take away.
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    int error = errno;
    ::close(fd);
    if (!written || std::rename(partial.c_str(), file.c_str()) != 0) {
        error = written ? errno : error;
        ::unlink(partial.c_str());
        return fail(file.string(), error);
    }
    SyncDirectory(file.parent_path());
    return true;
}

}  // namespace engine
