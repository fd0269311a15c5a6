#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UiGroup.h"  // what GroupAlpha tracks drive

namespace engine {

// What an animation track drives on the animator's object.
enum class AnimatedProperty {
    LocalScale,   // the transform's scale
    LocalOffset,  // added to the transform's rest position
    LabelAlpha,   // alpha of the object's Label colour
    GroupAlpha,   // opacity of the object's UI subtree (UiGroup)
};

struct AnimationKey {
    float time;
    Vector3 value;  // alpha tracks use x
};

struct AnimationTrack {
    AnimatedProperty property = AnimatedProperty::LocalScale;
    std::vector<AnimationKey> keys;  // sorted by time; values between keys ease in and out
};

struct AnimationClip {
    float duration = 0;
    std::vector<AnimationTrack> tracks;
    bool deactivateAtEnd = false;  // hide the object when the clip is over
};

// Plays the clip of each trigger it receives, in real time. Triggers without a clip are only
// recorded.
class Animator final : public Component {
public:
    std::map<std::string, AnimationClip, std::less<>> clips;

    void SetTrigger(std::string_view trigger);
    // Every trigger received, oldest first.
    const std::vector<std::string>& FiredTriggers() const { return fired_; }
    // The clip now playing, or empty; and how far into it, in seconds.
    const std::string& Playing() const { return playing_; }
    float PlayingTime() const;

    void Awake() override;
    void Update() override;

private:
    void Apply(const AnimationClip& clip, float t);

    std::vector<std::string> fired_;
    std::string playing_;
    double playStart_ = 0;
    Vector3 restPosition_;
};

}  // namespace engine
