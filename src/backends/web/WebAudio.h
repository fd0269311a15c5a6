#pragma once

#include <vector>

#include "engine/render/Frame.h"

namespace backends {

// Sound for the page: the mixer's output played through Web Audio. Browsers only let a page start
// sound from a user gesture, so the audio graph is built on the first tap, click or key; until
// then nothing plays. The context is suspended while the page is hidden. The graph (context,
// then an AnalyserNode before the speakers) is Module.rollpaintAudio for whoever wants to listen.
class WebAudio {
public:
    WebAudio();
    // Once a frame: hands the frame's voices to the mixer.
    void Update(const std::vector<engine::Voice>& playing);
};

}  // namespace backends
