/*
 * Keeps one program-wide list of enabled sources and stamps each playback with a start time and
 * serial. Play only records state; ReportStarted later turns the fresh starts into trace events.
 */
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/services/Trace.h"

namespace engine {
namespace {

std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> sources;
    return sources;
}

}  // namespace

void AudioSource::Play() {
    playing_ = true;
    // Queues the source for the next ReportStarted: two plays before it give one event, and a
    // source disabled first waits until it is enabled again.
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
