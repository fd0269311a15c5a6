#pragma once

#include <cstdint>
#include <vector>

#include "engine/loop/Input.h"
#include "engine/math/Math.h"

namespace engine {

class Scene;

// What the frame loop needs of a platform: a clock, input, and a place to show the scene.
// Each backend says in its header which parts it implements for real.
class Backend {
public:
    virtual ~Backend() = default;

    // Waits as the backend's pacing requires and returns the real time since the previous frame,
    // in nanoseconds. A stepped backend returns its fixed step without waiting.
    virtual std::int64_t NextFrame() = 0;
    // Appends the input events that arrived since the last call.
    virtual void PollInput(std::vector<InputEvent>& events) = 0;
    // The drawable size in pixels.
    virtual Vector2 ScreenSize() const = 0;
    // Draws the scene (3D view, UI, particles) for this frame.
    virtual void Render(Scene& scene) = 0;
    // Shows the drawn frame and hands audio to the output.
    virtual void Present(Scene& scene) = 0;
};

}  // namespace engine
