/*
 * Makes file-backed clips in two steps: FromFile probes the file for its length, and Samples
 * decodes it on first use, keeping the result in the clip for later calls.
 */
#include "engine/audio/AudioClip.h"

#include "engine/services/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, std::string path,
                                               std::string* error) {
    // Start-up only needs the length; the samples are decoded when a mixer first plays them.
    std::optional<WavShape> shape = ProbeWavFile(path, error);
    if (!shape) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->path_ = std::move(path);
    clip->fileLength_ = shape->LengthSeconds();
    return clip;
}

const std::shared_ptr<const PcmClip>& AudioClip::Samples() const {
    // Samples already present win over the file, and one failed read sets a flag so later calls
    // neither retry nor log again.
    if (!pcm && !path_.empty() && !readFailed_) {
        std::string error;
        if (std::optional<PcmClip> read = LoadWav(path_, &error)) {
            pcm = std::make_shared<const PcmClip>(std::move(*read));
        } else {
            readFailed_ = true;
            Log::Error("sound " + name + ": " + error + "; it stays silent");
        }
    }
    return pcm;
}

}  // namespace engine
