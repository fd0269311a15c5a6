#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"
#include "engine/core/Component.h"

namespace engine {

// A sound asset: its name, its samples and its length. A clip made from a file holds only its
// length until something asks for its samples (a mixer, when the clip first plays), so a game
// without sound output never keeps them in memory.
struct AudioClip {
    std::string name;
    // The decoded samples; empty until first asked for when the clip comes from a file.
    mutable std::shared_ptr<const PcmClip> pcm;

    // Reads and checks the file now (a bad file is a content error at start), keeping only its
    // length. Returns nullptr and writes the reason to *error when the file is unusable.
    static std::shared_ptr<AudioClip> FromFile(std::string name, std::string path,
                                               std::string* error);

    double Length() const { return pcm ? pcm->LengthSeconds() : fileLength_; }
    // The samples, read from the file the first time; null (with one error line) when the file
    // can no longer be read.
    const std::shared_ptr<const PcmClip>& Samples() const;

private:
    std::string path_;
    double fileLength_ = 0;
    mutable bool readFailed_ = false;
};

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
