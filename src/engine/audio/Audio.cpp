#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace engine {
namespace {

std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> sources;
    return sources;
}

}  // namespace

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

void AudioSource::Play() {
    playing_ = true;
    reported_ = false;
    startTime_ = Scene::Current().GetClock().RealTime();
    static std::uint64_t serial = 0;
    playSerial_ = ++serial;
}

void AudioSource::OnEnable() { Registry().push_back(this); }

void AudioSource::OnDisable() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<AudioSource*>& AudioSource::All() { return Registry(); }

void AudioSource::ReportStarted() {
    for (AudioSource* source : Registry()) {
        if (source->reported_) continue;
        source->reported_ = true;
        Trace::Emit("sound", {{"name", source->GetGameObject().name},
                              {"muted", source->mute},
                              {"loop", source->loop}});
    }
}

}  // namespace engine
