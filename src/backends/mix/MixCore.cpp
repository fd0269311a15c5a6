#include "backends/mix/MixCore.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace backends {
namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
// The mix passes unchanged up to the knee and bends smoothly towards the ceiling above it, so
// sounds landing on the music never reach full scale.
constexpr float kLimiterKnee = 0.6f;
constexpr float kLimiterCeiling = 0.95f;

float SoftLimit(float x) {
    float magnitude = std::fabs(x);
    if (magnitude <= kLimiterKnee) return x;
    constexpr float range = kLimiterCeiling - kLimiterKnee;
    float bent = kLimiterKnee + range * std::tanh((magnitude - kLimiterKnee) / range);
    return std::copysign(bent, x);
}

}  // namespace

void MixCore::Publish(std::vector<Voice> voices) {
    if (voices == published_) return;
    published_ = voices;
    std::lock_guard lock(mutex_);
    // The audio thread swaps this with its current set, so the set it drops is freed here.
    pending_ = std::move(voices);
    hasPending_ = true;
}

void MixCore::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    {
        std::lock_guard lock(mutex_);
        if (hasPending_) {
            current_.swap(pending_);
            hasPending_ = false;
        }
    }
    // Forget serials that are no longer playing.
    positions_.erase(std::remove_if(positions_.begin(), positions_.end(),
                                    [this](const Position& p) {
                                        return std::none_of(
                                            current_.begin(), current_.end(),
                                            [&p](const Voice& v) { return v.serial == p.serial; });
                                    }),
                     positions_.end());
    for (const Voice& voice : current_) {
        auto it = std::find_if(positions_.begin(), positions_.end(),
                               [&voice](const Position& p) { return p.serial == voice.serial; });
        if (it == positions_.end()) {
            positions_.push_back({voice.serial, 0.0});
            it = positions_.end() - 1;
        }
        const engine::PcmClip* pcm = voice.pcm.get();
        if (!pcm || pcm->channels <= 0 || pcm->sampleRate <= 0) continue;
        const auto length = static_cast<std::int64_t>(pcm->samples.size() /
                                                      static_cast<std::size_t>(pcm->channels));
        if (length == 0) continue;
        double step = static_cast<double>(pcm->sampleRate) / outputRate_;
        double pos = it->frame;
        if (voice.mute) {
            // Silent, but it keeps its place so unmuting resumes where the sound would be.
            pos += step * frames;
            if (voice.loop) pos = std::fmod(pos, static_cast<double>(length));
            it->frame = std::min(pos, static_cast<double>(length));
            continue;
        }
        const int channels = pcm->channels;
        const std::int16_t* samples = pcm->samples.data();
        for (int f = 0; f < frames; ++f) {
            if (pos >= static_cast<double>(length)) {
                if (!voice.loop) break;
                pos = std::fmod(pos, static_cast<double>(length));
            }
            auto i0 = static_cast<std::int64_t>(pos);
            auto frac = static_cast<float>(pos - static_cast<double>(i0));
            std::int64_t i1 = i0 + 1 < length ? i0 + 1 : (voice.loop ? 0 : i0);
            const std::int16_t* a = samples + i0 * channels;
            const std::int16_t* b = samples + i1 * channels;
            float left = (a[0] + (b[0] - a[0]) * frac) * kSampleScale;
            float right = channels > 1 ? (a[1] + (b[1] - a[1]) * frac) * kSampleScale : left;
            out[f * 2] += left;
            out[f * 2 + 1] += right;
            pos += step;
        }
        it->frame = std::min(pos, static_cast<double>(length));
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = SoftLimit(out[i]);
}

std::vector<Voice> PlayingVoices(const std::vector<engine::Voice>& playing) {
    std::vector<Voice> voices;
    voices.reserve(playing.size());
    for (const engine::Voice& voice : playing) {
        // Read here, on the main thread, the first time the clip plays; never in the callback.
        const std::shared_ptr<const engine::PcmClip>& pcm = voice.clip->Samples();
        if (!pcm) continue;
        voices.push_back({voice.serial, pcm, voice.mute, voice.loop});
    }
    return voices;
}

}  // namespace backends
