#pragma once

#include "engine/math/Math.h"
#include "engine/render/Frame.h"
#include "engine/render/UiCollector.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

class Scene;

// Builds the frame a backend draws from the scene, once per frame. Keeps the frame between
// calls, so what only changes when the board does (the floor shade) is not rebuilt each time.
class FrameBuilder {
public:
    // handCursor: the mouse is over a button that can be clicked.
    const Frame& Build(Scene& scene, Vector2 screen, TextMeasurer& text, bool handCursor = false);
    const Frame& Last() const { return frame_; }

private:
    Frame frame_;
    UiCollector ui_;
};

}  // namespace engine
