#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/loop/WindowPlacement.h"

namespace engine {

// The window's place kept between runs, as a few "key=value" lines of plain text: x, y, width,
// height and fullscreen (0 or 1). '#' starts a comment line; keys it does not know are skipped.

// Sizes and positions a file may hold: a size as the command line allows, a position within
// what X11's 16-bit coordinates can name. Anything outside is damage, not a window.
inline constexpr int kMinWindowSide = 100;
inline constexpr int kMaxWindowSide = 16384;
inline constexpr int kMaxWindowCoordinate = 32767;

// The placement a file's text holds; nullopt with the reason in *problem when a key is missing,
// a value is not a whole number in range, or a line is not "key=value".
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text, std::string* problem);
std::string FormatWindowPlacement(const WindowPlacement& placement);

// Reads the file: nullopt with an empty *problem when there is none (a first run), nullopt with
// the reason in *problem when it cannot be read or is damaged.
std::optional<WindowPlacement> ReadWindowPlacement(const std::filesystem::path& file,
                                                   std::string* problem);
// Writes the file whole or not at all (a new file renamed over the old), making its folder if
// needed; false with the reason in *problem.
bool WriteWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement,
                          std::string* problem);

}  // namespace engine
