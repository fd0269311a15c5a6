#pragma once

#include "engine/math/Math.h"

namespace engine {

// A rectangle, y up.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// How the lines of a label sit across its rectangle.
enum class TextAlign { Left, Center, Right };

}  // namespace engine
