#pragma once

#include <cstdint>
#include <vector>

#include "engine/loop/Input.h"
#include "engine/math/Math.h"
#include "engine/render/Frame.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

// What the frame loop needs of a platform: a clock, input, and a place to show each frame.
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
    // Whether Render draws what it is given. A backend that shows nothing says no, and the
    // engine then builds no frame and hands it an empty one.
    virtual bool DrawsFrames() const { return true; }
    // Measures text in the font Render draws it with; the engine lays labels out with it.
    virtual TextMeasurer& Text() = 0;
    // Draws this frame (3D view, particles, UI), as built by the engine from the scene.
    virtual void Render(const Frame& frame) = 0;
    // Shows the drawn frame and hands its voices to the audio output.
    virtual void Present(const Frame& frame) = 0;
};

}  // namespace engine
