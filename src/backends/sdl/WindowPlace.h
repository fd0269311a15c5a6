#pragma once

#include <string>
#include <vector>

#include "backends/sdl/DesktopWindow.h"

namespace backends {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// A connected display: its whole area, and the part windows may use (less panels and docks).
struct DisplayArea {
    ScreenRect bounds;
    ScreenRect usable;
};

// Room kept above a window's inside for the title bar a window manager adds.
inline constexpr int kTitleBarAllowance = 48;

// Where the window opens, given the connected displays (the first is the primary):
// - a size asked for (options.width and height above 0) is used as asked; with none, the
//   remembered size; with neither, a 9:16 window as large as 540x960 that fits the primary's
//   usable area with room for a title bar;
// - the remembered position is kept when the window then lies wholly on one display; otherwise
//   the window is centred in the primary's usable area (a remembered size shrunk to fit it), and
//   *note says why, for the log.
ScreenRect PlaceWindow(const WindowOptions& options, const std::vector<DisplayArea>& displays,
                       std::string* note);

}  // namespace backends
