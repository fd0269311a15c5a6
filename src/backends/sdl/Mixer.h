#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/mix/MixCore.h"
#include "engine/render/Frame.h"

namespace backends {

// The SDL audio device feeding a MixCore. Absent (Open gives nullptr) when there is no device.
class Mixer {
public:
    // info receives one line saying what was opened or why not.
    static std::unique_ptr<Mixer> Open(std::string* info);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Main thread, once a frame: hands the frame's voices to the audio thread.
    void Update(const std::vector<engine::Voice>& voices);
    // Stops (and restarts) the device, so nothing plays or is mixed while the game is away.
    void SetPaused(bool paused);

private:
    Mixer() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::unique_ptr<MixCore> core_;
    std::uint32_t device_ = 0;
};

}  // namespace backends
