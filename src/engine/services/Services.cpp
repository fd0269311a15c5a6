#include "engine/services/Services.h"

#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Prefs.h"

namespace engine {
namespace {

// Stand-ins used until the app installs real services: plausible answers, no effects.
class NullDevice final : public Device {
public:
    // The lower bound keeps results repeatable and also fits the rule for an empty range.
    int RandomRange(int minInclusive, int) override { return minInclusive; }
    void SetScreenAlwaysOn(bool) override {}
    void SetTargetFrameRate(int) override {}
    std::string SystemLanguage() override { return "en"; }
    void OpenUrl(std::string_view) override {}
    void Quit() override {}
    LocalDateTime LocalNow() override { return {}; }
    Culture CurrentCulture() override { return Culture::EnUS; }
};

// Load raises no event and IsLoaded stays false, so a caller waiting for onLoaded or
// onFailedToLoad hears neither.
class NullAd final : public Ad {
public:
    explicit NullAd(AdFormat format) : format_(format) {}
    AdFormat Format() const override { return format_; }
    void Load(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}

private:
    AdFormat format_;
};

class NullAdNetwork final : public AdNetwork {
public:
    void Initialize(std::string_view) override {}
    std::shared_ptr<Ad> CreateBanner(std::string_view) override {
        return std::make_shared<NullAd>(AdFormat::Banner);
    }
    std::shared_ptr<Ad> CreateInterstitial(std::string_view) override {
        return std::make_shared<NullAd>(AdFormat::Interstitial);
    }
    // Hands out the same object each time, so handlers set on it are still there at the next call.
    std::shared_ptr<Ad> RewardedVideo() override { return rewarded_; }
    void LoadRewarded(const AdRequest&, std::string_view) override {}

private:
    std::shared_ptr<Ad> rewarded_ = std::make_shared<NullAd>(AdFormat::Rewarded);
};

class NullAnalytics final : public Analytics {
public:
    void Initialize() override {}
    void ProgressionEvent(ProgressionStatus, std::string_view) override {}
};

// The pointers aim at members of the same object, so a copy would still point into the original.
struct Installed {
    MemoryPrefs nullPrefs;
    NullDevice nullDevice;
    NullAdNetwork nullAds;
    NullAnalytics nullAnalytics;
    Prefs* prefs = &nullPrefs;
    Device* device = &nullDevice;
    AdNetwork* ads = &nullAds;
    Analytics* analytics = &nullAnalytics;
};

Installed& Get() {
    // Built on first use, so the getters work even before Install has been called.
    static Installed installed;
    return installed;
}

}  // namespace

std::string_view AdFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new format lacks a case.
    return "unknown";
}

Prefs& Services::GetPrefs() { return *Get().prefs; }
Device& Services::GetDevice() { return *Get().device; }
AdNetwork& Services::GetAdNetwork() { return *Get().ads; }
Analytics& Services::GetAnalytics() { return *Get().analytics; }

void Services::Install(Prefs* prefs, Device* device, AdNetwork* ads, Analytics* analytics) {
    Installed& i = Get();
    i.prefs = prefs ? prefs : &i.nullPrefs;
    i.device = device ? device : &i.nullDevice;
    i.ads = ads ? ads : &i.nullAds;
    i.analytics = analytics ? analytics : &i.nullAnalytics;
}

}  // namespace engine
