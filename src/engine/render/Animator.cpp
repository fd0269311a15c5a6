/*
 * Plays keyframed clips on an object: a trigger picks a clip, whose tracks are sampled by real
 * time and written to the transform, label or UI group. SetTrigger starts the clip and shows its
 * first pose at once; Update then advances it and ends it. Both write through Apply, which adds
 * offset tracks to restPosition_, so a clip moves the object relative to where it stood.
 */
#include "engine/render/Animator.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/services/Trace.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

Vector3 Sample(const AnimationTrack& track, float t) {
    if (track.keys.empty()) return {};
    if (t <= track.keys.front().time) return track.keys.front().value;
    for (std::size_t i = 1; i < track.keys.size(); ++i) {
        const AnimationKey& a = track.keys[i - 1];
        const AnimationKey& b = track.keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            float u = span > 0 ? (t - a.time) / span : 1;
            // Eases in and out: with value 0 at time 0 and 1 at time 2, t = 0.5 gives u = 0.25,
            // which becomes 0.0625 * 2.5 = 0.156.
            u = u * u * (3 - 2 * u);
            return a.value + (b.value - a.value) * u;
        }
    }
    return track.keys.back().value;
}

}  // namespace

void Animator::Awake() { restPosition_ = GetTransform().localPosition; }

void Animator::SetTrigger(std::string_view trigger) {
    fired_.emplace_back(trigger);
    Trace::Emit("trigger", {{"name", trigger}, {"object", GetGameObject().name}});
    auto it = clips.find(trigger);
    if (it == clips.end()) return;
    // While a clip plays, localPosition may already include its offset; taking that as the rest
    // position would push the object further with each interrupted clip.
    if (playing_.empty()) restPosition_ = GetTransform().localPosition;
    playing_ = it->first;
    playStart_ = Scene::Current().GetClock().RealTime();
    Apply(it->second, 0);
}

float Animator::PlayingTime() const {
    if (playing_.empty()) return 0;
    return static_cast<float>(Scene::Current().GetClock().RealTime() - playStart_);
}

void Animator::Update() {
    if (playing_.empty()) return;
    auto it = clips.find(playing_);
    if (it == clips.end()) {
        playing_.clear();
        return;
    }
    float t = PlayingTime();
    // Capped so that the last pose applied is the one at duration, however late this update comes.
    Apply(it->second, std::min(t, it->second.duration));
    if (t >= it->second.duration) {
        playing_.clear();
        if (it->second.deactivateAtEnd) GetGameObject().SetActive(false);
    }
}

void Animator::Apply(const AnimationClip& clip, float t) {
    Transform& transform = GetTransform();
    for (const AnimationTrack& track : clip.tracks) {
        Vector3 v = Sample(track, t);
        switch (track.property) {
        case AnimatedProperty::LocalScale: transform.localScale = v; break;
        case AnimatedProperty::LocalOffset: transform.localPosition = restPosition_ + v; break;
        case AnimatedProperty::LabelAlpha:
            if (auto* label = GetGameObject().GetComponent<Label>()) label->color.a = v.x;
            break;
        case AnimatedProperty::GroupAlpha:
            if (auto* group = GetGameObject().GetComponent<UiGroup>()) group->alpha = v.x;
            break;
        }
    }
}

}  // namespace engine
