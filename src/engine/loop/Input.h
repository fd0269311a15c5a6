#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class Key { Right, Left, Up, Down, Confirm, Back, ToggleFullscreen };

// One input event, in screen pixels with y up.
struct InputEvent {
    // Pause and Resume: the application was hidden (minimised) or shown again.
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, Quit, Pause, Resume };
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
