#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Singleton.h"
#include "engine/render/Animator.h"

namespace game {

// What content sets on the advertising policy.
struct AdsManagerConfig {
    std::int32_t interstitialInterval = 120;  // seconds
    bool showRequestPanel = false;
    bool showRewardPanel = false;
};

// The advertising policy: interstitials spaced by a wall-clock interval that survives restarts,
// and rewarded videos whose reward runs the caller's callback.
class AdsManager final : public engine::Singleton<AdsManager>, public AdsManagerConfig {
public:
    engine::Ref<engine::Animator> requestPanel;
    engine::Ref<engine::Animator> rewardPanel;

    static void ShowRewardedVideo(std::function<void()> onReward);
    static void ShowInterstitialIfDue();

    void RequestRewardedVideo(std::function<void()> onReward);
    // While the request panel shows: says whether a video can be watched now and offers it
    // when one has loaded, so a failed or cut-short video can be tried again.
    void Update() override;
    void OnRewardGranted(const std::function<void()>& onReward);
    void ShowPanel(engine::Animator* panel);

private:
    void DecideInterstitial();

    // The caller's callback of the open request, kept for a retry from the panel.
    std::function<void()> pendingReward_;
};

// The record a rewarded-video request leaves behind: the manager and the caller's callback.
struct RewardRequest {
    engine::Ref<AdsManager> manager;
    std::function<void()> onReward;
};

}  // namespace game
