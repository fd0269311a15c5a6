/*
 * Translates a solver direction into its arrow key and looks that key up in the input table.
 */
#include "game/level/solver/Moves.h"

namespace game::levels {

const engine::DirectionKey& KeyFor(Dir dir) {
    engine::Key key = engine::Key::Right;
    switch (dir) {
    case Dir::Right: key = engine::Key::Right; break;
    case Dir::Left: key = engine::Key::Left; break;
    case Dir::Up: key = engine::Key::Up; break;
    case Dir::Down: key = engine::Key::Down; break;
    }
    for (const engine::DirectionKey& d : engine::DirectionKeys()) {
        if (d.key == key) return d;
    }
    // Reached only when the table lacks the key; the returned reference still needs an entry to
    // refer to.
    return engine::DirectionKeys().front();
}

}  // namespace game::levels
