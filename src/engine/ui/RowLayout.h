#pragma once

#include "engine/core/Component.h"

namespace engine {

// Lays the active children of its object out side by side, centred across its rectangle, each
// as wide as its own rectangle asks, spacing canvas units apart; their vertical placement stays
// their own. A button that comes and goes leaves the others centred rather than off to a side.
class RowLayout final : public Component {
public:
    float spacing = 0;  // canvas units between neighbours
};

}  // namespace engine
