/*
 * Copies the ad screen's state onto the scene's objects on every Update, so nothing here remembers
 * an ad between frames. The close button is the one path back to the ad screen, wired once in
 * Start.
 */
#include "app/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "game/ui/LocalizationBase.h"

namespace app {

void AdOverlay::Start() {
    if (auto* close = closeButton.Get()) {
        // The listener keeps its own copy of the pointer, so screen has to be set before Start
        // runs; a later assignment does not reach the button.
        engine::AdScreen* ads = screen;
        close->AddListener([ads] {
            if (ads) ads->CloseShowing();
        });
    }
}

void AdOverlay::Update() {
    if (!screen) return;
    auto showing = screen->CurrentlyShowing();
    if (engine::GameObject* o = overlay.Get(); o && o->ActiveSelf() != showing.has_value())
        o->SetActive(showing.has_value());
    if (showing) {
        bool rewarded = showing->format == engine::AdFormat::Rewarded;
        if (auto* t = title.Get()) {
            t->text = game::LocalizationBase::GetText(rewarded ? "adRewardedTitle"
                                                               : "adInterstitialTitle")
                          .value_or("Rollpaint");
        }
        if (auto* c = countdown.Get()) {
            // Rounding up keeps a number on show until the time has run out: 0.2 s left gives 1,
            // while 0 or less gives an empty text.
            int seconds = static_cast<int>(std::ceil(std::max(0.0, showing->remainingSeconds)));
            c->text = seconds > 0 ? std::to_string(seconds) : "";
        }
        if (engine::Button* close = closeButton.Get()) {
            engine::GameObject& o = close->GetGameObject();
            if (o.ActiveSelf() != showing->closable) o.SetActive(showing->closable);
        }
    }
    bool bannerOn = screen->BannerShowing();
    if (engine::GameObject* b = banner.Get(); b && b->ActiveSelf() != bannerOn)
        b->SetActive(bannerOn);
}

}  // namespace app
