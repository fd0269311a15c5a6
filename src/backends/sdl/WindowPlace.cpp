#include "backends/sdl/WindowPlace.h"

#include <algorithm>

namespace backends {
namespace {

constexpr int kFirstWidth = 540, kFirstHeight = 960;
// Smaller than this the board cannot be played; a tiny display still gets it.
constexpr int kLeastWidth = 90, kLeastHeight = 160;

bool Contains(const ScreenRect& outer, const ScreenRect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
           r.y + r.height <= outer.y + outer.height;
}

// Centred in the usable area below the title bar's room; a window larger than the room keeps
// its top-left corner on it, so the title bar can still be grabbed.
ScreenRect CentreIn(const ScreenRect& usable, int width, int height) {
    const int top = usable.y + kTitleBarAllowance;
    const int room = usable.height - kTitleBarAllowance;
    return {std::max(usable.x, usable.x + (usable.width - width) / 2),
            std::max(top, top + (room - height) / 2), width, height};
}

}  // namespace

ScreenRect PlaceWindow(const WindowOptions& options, const std::vector<DisplayArea>& displays,
                       std::string* note) {
    const ScreenRect usable = displays.empty()
                                  ? ScreenRect{0, 0, kFirstWidth, kFirstHeight + kTitleBarAllowance}
                                  : displays.front().usable;
    const bool asked = options.width > 0 && options.height > 0;
    const std::optional<engine::WindowPlacement>& remembered = options.remembered;
    if (!asked && !remembered) {
        int height = std::min(kFirstHeight, usable.height - kTitleBarAllowance);
        int width = height * 9 / 16;
        if (width > usable.width) {
            width = usable.width;
            height = width * 16 / 9;
        }
        return CentreIn(usable, std::max(width, kLeastWidth), std::max(height, kLeastHeight));
    }
    ScreenRect r{0, 0, asked ? options.width : remembered->width,
                 asked ? options.height : remembered->height};
    if (remembered) {
        r.x = remembered->x;
        r.y = remembered->y;
        for (const DisplayArea& d : displays) {
            if (Contains(d.bounds, r)) return r;
        }
        // The size asked for on the command line, if any, is what has to fit there.
        if (note) {
            *note = "the window was last at " + std::to_string(r.x) + "," + std::to_string(r.y) +
                    ", where no connected display shows a " + std::to_string(r.width) + "x" +
                    std::to_string(r.height) + " window whole; it opens centred";
        }
    }
    if (!asked) {
        r.width = std::max(kLeastWidth, std::min(r.width, usable.width));
        r.height = std::max(kLeastHeight, std::min(r.height, usable.height - kTitleBarAllowance));
    }
    return CentreIn(usable, r.width, r.height);
}

}  // namespace backends
