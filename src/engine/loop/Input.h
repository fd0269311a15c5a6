#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

// What a key press means, whatever device it came from. Settings opens the settings panel; the
// focus keys move the keyboard focus between the buttons on screen.
enum class Key {
    Right,
    Left,
    Up,
    Down,
    Confirm,
    Back,
    ToggleFullscreen,
    Settings,
    NextFocus,
    PreviousFocus
};

// One of the four direction keys: its name in scripts and its way on screen (y up).
struct DirectionKey {
    Key key;
    std::string_view name;
    Vector2 way;
};

// The four direction keys, the one place that says which way each goes.
const std::array<DirectionKey, 4>& DirectionKeys();
// The screen direction of a direction key; nothing for any other key.
std::optional<Vector2> DirectionOf(Key key);
// The direction key a drag of this delta points along: its larger component (y on a tie).
Key DirectionKeyAlong(Vector2 delta);

// One input event, in screen pixels with y up.
struct InputEvent {
    // PointerHover: a mouse moved with no button held (position off the screen when it left
    // the window). Pause and Resume: the application was hidden (minimised) or shown again.
    enum class Type {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerHover,
        KeyDown,
        Quit,
        Pause,
        Resume
    };
    Type type = Type::PointerMove;
    Vector2 position;
    Vector2 delta;
    Key key = Key::Right;
};

// Keys pressed during the current frame, for components that poll them in Update.
class Input {
public:
    static bool GetKeyDown(Key key);
    static void BeginFrame();
    static void Press(Key key);
};

}  // namespace engine
