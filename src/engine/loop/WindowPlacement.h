#pragma once

namespace engine {

// Where a desktop window stands, in screen coordinates: the top-left corner of its inside, its
// inside's size, and whether it fills the screen. While it fills the screen, the rest is where
// it goes back to.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;

    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace engine
