/*
 * Holds the keys pressed this frame and converts between direction keys and screen directions. The
 * engine calls BeginFrame to empty the list and then Press for each key event, so a key reads as
 * down until the next input dispatch.
 */
#include "engine/loop/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Key>& Pressed() {
    static std::vector<Key> keys;
    return keys;
}

}  // namespace

const std::array<DirectionKey, 4>& DirectionKeys() {
    static const std::array<DirectionKey, 4> keys{{{Key::Right, "Right", {1, 0}},
                                                   {Key::Left, "Left", {-1, 0}},
                                                   {Key::Up, "Up", {0, 1}},
                                                   {Key::Down, "Down", {0, -1}}}};
    return keys;
}

std::optional<Vector2> DirectionOf(Key key) {
    for (const DirectionKey& d : DirectionKeys()) {
        if (d.key == key) return d.way;
    }
    return std::nullopt;
}

Key DirectionKeyAlong(Vector2 delta) {
    // A drag of (3, -5) fails this test as 3 < 5, and its negative y gives Down. A zero delta also
    // ends up as Down.
    if (std::fabs(delta.x) > std::fabs(delta.y)) return delta.x > 0 ? Key::Right : Key::Left;
    return delta.y > 0 ? Key::Up : Key::Down;
}

bool Input::GetKeyDown(Key key) {
    const auto& keys = Pressed();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Input::BeginFrame() { Pressed().clear(); }
void Input::Press(Key key) { Pressed().push_back(key); }

}  // namespace engine
