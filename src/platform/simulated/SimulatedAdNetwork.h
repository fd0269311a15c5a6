#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/services/AdNetwork.h"
#include "engine/services/AdScreen.h"

namespace engine {

// A local ad network that serves the game's own house ads: banner, interstitial and rewarded
// video. It runs on its own worker thread and raises every ad event there, as a real network
// would, but its clock is the engine's: nothing happens until Advance is called with the frame
// time, and Advance returns only once every event due by then has been raised. A scripted run
// therefore sees the same events on the same frames every time. An Advance with nothing due
// moves the clock without waking the worker, so idle frames cost no thread hand-off; a load
// request raises nothing until its answer, so it is taken in then too.
//
// Requests (Load, Show, CloseShowing) take the time of the last Advance; their events are due
// that long after it. Any thread may call any member, including the handlers on the worker
// thread, except Advance (main thread only; ignored on the worker) and the destructor.
class SimulatedAdNetwork final : public AdNetwork, public AdScreen {
public:
    enum class Mode {
        Online,   // loads succeed after the latency, subject to the fill rate
        Offline,  // loads fail after the latency with "No network connection"
        Fail,     // loads fail after the latency with "No fill"
    };
    // The mode a command line or a page's address names: "offline", "fail", else online.
    static Mode ModeNamed(std::string_view name);

    struct Settings {
        Mode mode = Mode::Online;
        double latencySeconds = 0.8;
        // Share of online loads that fill; the rest fail with "No fill". Drawn from the seed.
        double fillRate = 1.0;
        std::uint64_t seed = 1;
        double rewardedSeconds = 5.0;
        AdReward reward{"coins", 1};
        double interstitialSeconds = 4.0;
        // How long a full-screen ad stays on screen before its close control appears.
        double closeDelaySeconds = 0.0;
        // Raise events on a worker thread of the network's own. Without one (a build that has no
        // threads) Advance raises them itself, on its caller's thread, at the same times.
        bool ownThread = true;
    };

    SimulatedAdNetwork();
    explicit SimulatedAdNetwork(const Settings& settings);
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;
    // Stops and joins the worker. Ad objects that outlive the network stay safe to call and
    // raise nothing more.
    ~SimulatedAdNetwork() override;

    void Initialize(std::string_view appId) override;
    std::shared_ptr<Ad> CreateBanner(std::string_view adUnitId) override;
    std::shared_ptr<Ad> CreateInterstitial(std::string_view adUnitId) override;
    // The same object until it is destroyed; a fresh one after that.
    std::shared_ptr<Ad> RewardedVideo() override;
    void LoadRewarded(const AdRequest& request, std::string_view adUnitId) override;

    // Moves the network's clock to realTimeSeconds and blocks until the worker has raised every
    // event due at or before it (or raises them itself, without a worker). Times earlier than the
    // current one do not move the clock back.
    void Advance(double realTimeSeconds);

    // The full-screen ad on screen now, for the app to draw. One that Show asked for appears at
    // the next Advance, with its onOpening.
    std::optional<Showing> CurrentlyShowing() const override;
    // The player pressed the close control: the full-screen ad closes at the next Advance; a
    // rewarded video closed before its end grants nothing.
    void CloseShowing() override;
    bool BannerShowing() const override;
    // Ad objects the network still keeps track of; dropped and destroyed ones are forgotten.
    std::size_t LiveAdCount() const;
    const std::string& AppId() const { return appId_; }

private:
    struct Core;
    class AdObject;

    // Makes and registers an ad object; the caller holds the core's lock.
    std::shared_ptr<Ad> CreateLocked(AdFormat format, std::uint64_t& id);
    void Work();

    std::string appId_;
    std::shared_ptr<Core> core_;
    bool advancing_ = false;  // without a worker: inside Advance, so a handler's call is ignored
    std::thread worker_;      // last, so it starts after everything it reads
};

}  // namespace engine
