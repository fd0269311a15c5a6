/*
 * Decides when the ads held by AdmobBackground are shown and what a watched video earns.
 * Interstitials are paced by a timestamp kept in SaveManager, so the decision reads and rewrites
 * one stored text. A rewarded request replaces the reward listener on the ad wrapper, asks for the
 * video and, if so configured, opens a panel whose Watch button repeats the request. When the
 * reward event arrives, OnRewardGranted closes that panel and runs the caller's callback, while
 * Update keeps the panel's text and Watch button in step with the loaded state.
 */
#include "game/services/AdsManager.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/services/CultureTime.h"
#include "engine/services/Device.h"
#include "engine/services/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Ui.h"
#include "game/core/SaveManager.h"
#include "game/services/AdmobBackground.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/TracedUi.h"

namespace game {
namespace {

constexpr const char* kLastShownKey = "TimeLastAdsShown";

// Local time as text in the device's culture, the form ParseGeneral has to read back in
// DecideInterstitial.
std::string NowText() {
    engine::Device& device = engine::Services::GetDevice();
    return engine::FormatGeneral(device.LocalNow(), device.CurrentCulture());
}

}  // namespace

void AdsManager::ShowRewardedVideo(std::function<void()> onReward) {
    Instance()->RequestRewardedVideo(std::move(onReward));
}

void AdsManager::ShowInterstitialIfDue() { Instance()->DecideInterstitial(); }

void AdsManager::DecideInterstitial() {
    // With no stored time there is nothing to measure from, so the first call asks for an ad at
    // once and starts the interval.
    if (!SaveManager::HasKey(kLastShownKey)) {
        SaveManager::Save(kLastShownKey, NowText());
        AdmobBackground::Instance()->ShowInterstitialIfLoaded();
        return;
    }
    engine::Device& device = engine::Services::GetDevice();
    // An entry of another type reads as the empty default, which fails to parse and is renewed
    // below; the current time as default would leave such an entry in place for ever.
    std::string stored = SaveManager::Load(kLastShownKey, "");
    auto last = engine::ParseGeneral(stored, device.CurrentCulture());
    if (!last) {
        // Written under another culture, or damaged: start the interval afresh rather than
        // showing an ad the pacing cannot justify.
        engine::Log::Info("AdsManager: unreadable " + std::string(kLastShownKey) + " '" + stored +
                          "'; renewed");
        SaveManager::Save(kLastShownKey, NowText());
        return;
    }
    std::int64_t elapsed = engine::SecondsBetween(*last, device.LocalNow());
    // The comparison is strict: at the default interval of 120, 120 elapsed seconds show nothing
    // and 121 do.
    if (elapsed > static_cast<std::int64_t>(interstitialInterval)) {
        AdmobBackground::Instance()->ShowInterstitialIfLoaded();
        SaveManager::Save(kLastShownKey, NowText());
    }
}

void AdsManager::RequestRewardedVideo(std::function<void()> onReward) {
    // Copied before the parameter is moved into the request below, so the Watch button can repeat
    // the request with the same callback.
    pendingReward_ = onReward;
    auto request = std::make_shared<RewardRequest>(
        RewardRequest{engine::Ref<AdsManager>(this), std::move(onReward)});
    AdmobBackground* wrapper = AdmobBackground::Instance();
    // Clearing first leaves a single listener, so one reward event runs the latest request's
    // callback once, however often the player has retried.
    wrapper->videoRewarded.RemoveAllListeners();
    wrapper->videoRewarded.AddListener([request](engine::Ad&, const engine::AdReward&) {
        if (AdsManager* manager = request->manager.Get())
            manager->OnRewardGranted(request->onReward);
    });
    wrapper->ShowRewardedIfLoaded();
    if (!showRequestPanel) return;
    engine::Animator* panel = requestPanel.Get();
    if (!panel) return;
    ShowPanel(panel);
    if (engine::Transform* close = panel->GetTransform().Find("Buttons/Close")) {
        if (auto* button = close->GetGameObject().GetComponent<engine::Button>()) {
            // The same panel serves every request; without clearing, each request would stack
            // another listener on the button.
            button->RemoveAllListeners();
            engine::Ref<engine::Animator> target(panel);
            button->AddListener([target] {
                if (engine::Animator* a = target.Get()) a->SetTrigger("Hide");
            });
        }
    }
    if (engine::Transform* watch = panel->GetTransform().Find("Buttons/Watch")) {
        if (auto* button = watch->GetGameObject().GetComponent<engine::Button>()) {
            button->RemoveAllListeners();
            engine::Ref<AdsManager> self(this);
            button->AddListener([self] {
                if (AdsManager* manager = self.Get())
                    manager->RequestRewardedVideo(manager->pendingReward_);
            });
        }
    }
}

// Polls the loaded state while the panel is active: Watch stays hidden and the text is "noVideo"
// until a video is ready. Both writes are guarded by a comparison, so the trace gets an entry on a
// change and not on each update. An empty text leaves the label as it is.
void AdsManager::Update() {
    engine::Animator* panel = requestPanel.Get();
    if (!showRequestPanel || !panel || !panel->GetGameObject().ActiveInHierarchy()) return;
    AdmobBackground* wrapper = AdmobBackground::Existing();
    bool ready = wrapper && wrapper->rewardedVideo && wrapper->rewardedVideo->IsLoaded();
    if (engine::Transform* text = panel->GetTransform().Find("Text")) {
        auto* label = text->GetGameObject().GetComponent<engine::Label>();
        std::string wanted =
            LocalizationBase::GetText(ready ? "videoOffer" : "noVideo").value_or("");
        if (label && !wanted.empty() && label->text != wanted) SetLabelText(label, wanted);
    }
    if (engine::Transform* watch = panel->GetTransform().Find("Buttons/Watch")) {
        engine::GameObject& button = watch->GetGameObject();
        if (button.ActiveSelf() != ready) SetPanelActive(&button, ready);
    }
}

void AdsManager::OnRewardGranted(const std::function<void()>& onReward) {
    if (showRequestPanel) {
        if (engine::Animator* panel = requestPanel.Get(); panel && panel->IsActiveAndEnabled())
            panel->SetTrigger("Hide");
    }
    if (showRewardPanel) ShowPanel(rewardPanel.Get());
    // Runs after the panels have been switched, so the callback finds them already updated; a
    // request may carry no callback.
    if (onReward) onReward();
}

void AdsManager::ShowPanel(engine::Animator* panel) {
    if (!panel) return;
    // Set before activation, so the panel first appears 1.6 times as wide and half as high instead
    // of at its previous scale.
    panel->GetTransform().localScale = {1.6f, 0.5f, 1};
    SetPanelActive(&panel->GetGameObject(), true);
    panel->SetTrigger("Show");
}

}  // namespace game
