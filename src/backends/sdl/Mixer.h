#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"
#include "engine/render/Frame.h"

namespace backends {

// What the mixer needs of one playing source, copied on the main thread once a frame.
struct Voice {
    std::uint64_t serial = 0;
    std::shared_ptr<const engine::PcmClip> pcm;
    bool mute = false;
    bool loop = false;

    bool operator==(const Voice& o) const {
        return serial == o.serial && pcm == o.pcm && mute == o.mute && loop == o.loop;
    }
};

// Mixes voices into interleaved stereo float frames at the output rate. The main thread
// publishes the set of voices; the audio thread mixes. Each play serial keeps its own position:
// a new serial starts its clip from the beginning, a non-looping clip plays once, a looping one
// wraps, a muted one stays silent but keeps time, and serials that disappear are forgotten.
class MixCore {
public:
    explicit MixCore(int outputRate) : outputRate_(outputRate) {}

    // Main thread.
    void Publish(std::vector<Voice> voices);
    // Audio thread: writes frames * 2 samples.
    void Mix(float* out, int frames);

private:
    struct Position {
        std::uint64_t serial;
        double frame;
    };

    int outputRate_;
    std::mutex mutex_;
    std::vector<Voice> pending_;
    bool hasPending_ = false;
    std::vector<Voice> published_;  // main thread's copy, to skip unchanged frames
    std::vector<Voice> current_;    // audio thread only
    std::vector<Position> positions_;
};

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
    int OutputRate() const { return rate_; }
    // Stops (and restarts) the device, so nothing plays or is mixed while the game is away.
    void SetPaused(bool paused);

private:
    Mixer() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::unique_ptr<MixCore> core_;
    std::uint32_t device_ = 0;
    int rate_ = 0;
};

}  // namespace backends
