#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

// The mixer's voices for a frame's; reads each clip's samples the first time it plays, so call it
// on the main thread.
std::vector<Voice> PlayingVoices(const std::vector<engine::Voice>& playing);

}  // namespace backends
