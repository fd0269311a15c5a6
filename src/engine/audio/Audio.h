#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

// Plays one clip. Backends mix every playing source; mute and loop are read as they mix.
class AudioSource final : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool mute = false;
    bool loop = false;

    // Starts the clip from its beginning.
    void Play();
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    // Real time at which playback began.
    double StartTime() const { return startTime_; }
    // Increases with every Play, so a mixer can tell a restart from a continuing sound.
    std::uint64_t PlaySerial() const { return playSerial_; }

    void OnEnable() override;
    void OnDisable() override;

    // Every enabled source on an active object, in the order they became active.
    static const std::vector<AudioSource*>& All();
    // Reports the sources started since the last call as "sound" trace events; called once a
    // frame by the engine loop, after the frame's game code, so loop and mute are final.
    static void ReportStarted();

private:
    bool playing_ = false;
    bool reported_ = true;
    double startTime_ = 0;
    std::uint64_t playSerial_ = 0;
};

}  // namespace engine
