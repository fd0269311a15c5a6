#pragma once

#include "engine/core/Component.h"

namespace engine {

// Opacity that multiplies every image and label below this object; animators fade it.
class UiGroup final : public Component {
public:
    float alpha = 1;
};

}  // namespace engine
