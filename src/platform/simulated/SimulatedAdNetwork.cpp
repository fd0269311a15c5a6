#include "platform/simulated/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "platform/simulated/WakeCounter.h"

namespace engine {
namespace {

// How many times Advance checks for the worker's answer before it sleeps: about the time a
// sleeping worker takes to wake and raise a step's events, so that the worker's answer rarely
// needs a wake of its own.
constexpr int kAnswerSpins = 1000;

double NonNegative(double value, double fallback) {
    if (std::isnan(value)) return fallback;
    return std::max(0.0, value);
}

enum class Outcome { Filled, NoFill, NoConnection };

struct Command {
    enum class Kind { Load, Show, Close } kind;
    std::uint64_t ad;
    // NaN until the first Advance gives the network a clock.
    double time;
};

struct Timer {
    enum class Kind { LoadResult, ShowEnd } kind;
    std::uint64_t ad;
    std::uint64_t show;  // for ShowEnd: which showing it ends
    Outcome outcome;     // for LoadResult
};

struct Entry {
    AdFormat format;
    std::weak_ptr<Ad> ad;
    bool loaded = false;
};

struct Screen {
    std::uint64_t ad;
    std::uint64_t show;
    AdFormat format;
    double start;
    double end;
};

}  // namespace

// State shared by the network, its worker and its ad objects; everything is guarded by mutex.
// Ad objects hold it too, so one that outlives the network is still safe to call.
struct SimulatedAdNetwork::Core {
    explicit Core(const Settings& s) : settings(s), random(s.seed) {
        settings.latencySeconds = NonNegative(s.latencySeconds, 0.8);
        settings.fillRate = std::isnan(s.fillRate) ? 1.0 : std::clamp(s.fillRate, 0.0, 1.0);
        settings.rewardedSeconds = NonNegative(s.rewardedSeconds, 5.0);
        settings.interstitialSeconds = NonNegative(s.interstitialSeconds, 4.0);
        settings.closeDelaySeconds = NonNegative(s.closeDelaySeconds, 0.0);
    }

    // splitmix64: the same fill decisions for the same seed on every platform.
    double Draw() {
        std::uint64_t z = (random += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

    void Request(Command::Kind kind, std::uint64_t id) {
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (kind != Command::Kind::Close && ads.find(id) == ads.end()) return;
        commands.push_back({kind, id, hasClock ? clock : std::numeric_limits<double>::quiet_NaN()});
    }

    bool IsLoaded(std::uint64_t id) const {
        std::lock_guard lock(mutex);
        auto it = ads.find(id);
        return !stopping && it != ads.end() && it->second.loaded;
    }

    void Forget(std::uint64_t id) {
        std::shared_ptr<Ad> released;
        {
            std::lock_guard lock(mutex);
            ads.erase(id);
            if (screen && screen->ad == id) screen.reset();
            if (rewarded == id) {
                released = std::move(rewardedAd);
                rewarded = 0;
            }
        }
        // released may be the last reference; let it go with the lock free.
    }

    void Prune() {
        std::erase_if(ads, [](const auto& kv) { return kv.second.ad.expired(); });
    }

    bool Closable(const Screen& s, double now) const {
        return now - s.start >= settings.closeDelaySeconds;
    }

    // Calls one handler of ad id, if the ad is still known, with the lock released so that the
    // handler may call back into the network.
    template <typename Call>
    void Raise(std::unique_lock<std::mutex>& lock, std::uint64_t id, Call call) {
        auto it = ads.find(id);
        if (it == ads.end()) return;
        std::shared_ptr<Ad> ad = it->second.ad.lock();
        if (!ad) return;
        lock.unlock();
        call(*ad);
        ad.reset();
        lock.lock();
    }

    void RaiseEvent(std::unique_lock<std::mutex>& lock, std::uint64_t id, Ad::Handler Ad::*field) {
        Raise(lock, id, [field](Ad& ad) {
            if (ad.*field) (ad.*field)(ad, AdEventArgs{});
        });
    }

    // A load raises nothing when it is made: its answer is a timer, due after the latency.
    void ScheduleLoad(const Command& cmd) {
        if (ads.find(cmd.ad) == ads.end()) return;
        Outcome outcome = Outcome::NoFill;
        if (settings.mode == Mode::Offline) outcome = Outcome::NoConnection;
        if (settings.mode == Mode::Online && Draw() < settings.fillRate) outcome = Outcome::Filled;
        timers.emplace(std::pair{cmd.time + settings.latencySeconds, nextSeq++},
                       Timer{Timer::Kind::LoadResult, cmd.ad, 0, outcome});
    }

    // Takes the loads at the head of the queue on the caller's thread, in the order the worker
    // would, so that a frame whose only requests are loads needs no hand-off. A request that
    // raises an event, and everything queued after it, stays for the worker. until is the clock
    // a request made before the first Advance takes.
    void ScheduleQueuedLoads(double until) {
        while (!commands.empty() && commands.front().kind == Command::Kind::Load) {
            Command cmd = commands.front();
            commands.pop_front();
            if (std::isnan(cmd.time)) cmd.time = hasClock ? clock : until;
            ScheduleLoad(cmd);
        }
    }

    void Apply(std::unique_lock<std::mutex>& lock, const Command& cmd) {
        if (cmd.kind == Command::Kind::Close) {
            if (!screen || !Closable(*screen, cmd.time)) return;
            std::uint64_t id = screen->ad;
            screen.reset();
            RaiseEvent(lock, id, &Ad::onClosed);
            return;
        }
        if (cmd.kind == Command::Kind::Load) {
            ScheduleLoad(cmd);
            return;
        }
        auto it = ads.find(cmd.ad);
        if (it == ads.end()) return;
        Entry& entry = it->second;
        if (entry.format == AdFormat::Banner || !entry.loaded || screen) return;
        entry.loaded = false;
        bool rewardedVideo = entry.format == AdFormat::Rewarded;
        double length = rewardedVideo ? settings.rewardedSeconds : settings.interstitialSeconds;
        std::uint64_t show = nextShow++;
        screen = Screen{cmd.ad, show, entry.format, cmd.time, cmd.time + length};
        timers.emplace(std::pair{cmd.time + length, nextSeq++},
                       Timer{Timer::Kind::ShowEnd, cmd.ad, show, Outcome::Filled});
        RaiseEvent(lock, cmd.ad, &Ad::onOpening);
        if (rewardedVideo && screen && screen->show == show)
            RaiseEvent(lock, cmd.ad, &Ad::onStarted);
    }

    void Fire(std::unique_lock<std::mutex>& lock, const Timer& timer) {
        if (timer.kind == Timer::Kind::LoadResult) {
            auto it = ads.find(timer.ad);
            if (it == ads.end()) return;
            if (timer.outcome == Outcome::Filled) {
                it->second.loaded = true;
                RaiseEvent(lock, timer.ad, &Ad::onLoaded);
                return;
            }
            AdFailedToLoadArgs args{timer.outcome == Outcome::NoConnection ? "No network connection"
                                                                           : "No fill"};
            Raise(lock, timer.ad, [&args](Ad& ad) {
                if (ad.onFailedToLoad) ad.onFailedToLoad(ad, args);
            });
            return;
        }
        if (!screen || screen->show != timer.show) return;  // closed early or destroyed
        bool rewardedVideo = screen->format == AdFormat::Rewarded;
        screen.reset();
        if (rewardedVideo) {
            AdReward reward = settings.reward;
            Raise(lock, timer.ad, [&reward](Ad& ad) {
                if (ad.onRewarded) ad.onRewarded(ad, reward);
            });
        }
        RaiseEvent(lock, timer.ad, &Ad::onClosed);
    }

    // Whether moving the clock to until raises anything: a queued request, or a timer due by then.
    bool Due(double until) const {
        return !commands.empty() || (!timers.empty() && timers.begin()->first.first <= until);
    }

    // Moves the clock to until when nothing falls due on the way, without raising anything.
    void Idle(double until) {
        clock = until;
        hasClock = true;
        Prune();
    }

    // Applies queued requests and raises every event due at or before until, in time order;
    // requests made by handlers meanwhile join in at the time of the event that made them.
    void RunUntil(std::unique_lock<std::mutex>& lock, double until) {
        if (!hasClock) {
            clock = until;
            hasClock = true;
        }
        for (;;) {
            if (!commands.empty()) {
                Command cmd = commands.front();
                commands.pop_front();
                if (std::isnan(cmd.time)) cmd.time = clock;
                Apply(lock, cmd);
                continue;
            }
            auto next = timers.begin();
            if (next == timers.end() || next->first.first > until) break;
            Timer timer = next->second;
            clock = std::max(clock, next->first.first);
            timers.erase(next);
            Fire(lock, timer);
        }
        clock = until;
        Prune();
    }

    Settings settings;
    std::uint64_t random;

    mutable std::mutex mutex;
    bool stopping = false;
    // Steps asked for by Advance and steps the worker has finished; each side waits on one,
    // outside the mutex. Advance waits for its step, so at most one is outstanding.
    WakeCounter requested;
    WakeCounter completed;
    double target = 0;
    bool hasClock = false;
    double clock = 0;

    std::uint64_t nextId = 1;
    std::uint64_t nextSeq = 0;
    std::uint64_t nextShow = 1;
    std::map<std::uint64_t, Entry> ads;
    std::deque<Command> commands;
    // Ordered by due time, then by scheduling order, so equal times keep a fixed order.
    std::map<std::pair<double, std::uint64_t>, Timer> timers;
    std::optional<Screen> screen;
    std::uint64_t rewarded = 0;
    std::shared_ptr<Ad> rewardedAd;
};

class SimulatedAdNetwork::AdObject final : public Ad {
public:
    AdObject(std::shared_ptr<Core> core, std::uint64_t id, AdFormat format)
        : core_(std::move(core)), id_(id), format_(format) {}

    AdFormat Format() const override { return format_; }
    void Load(const AdRequest&) override { core_->Request(Command::Kind::Load, id_); }
    bool IsLoaded() const override { return core_->IsLoaded(id_); }
    // Banners show once loaded, so Show has nothing to do for them.
    void Show() override {
        if (format_ != AdFormat::Banner) core_->Request(Command::Kind::Show, id_);
    }
    void Destroy() override { core_->Forget(id_); }

private:
    std::shared_ptr<Core> core_;
    std::uint64_t id_;
    AdFormat format_;
};

SimulatedAdNetwork::SimulatedAdNetwork() : SimulatedAdNetwork(Settings{}) {}

SimulatedAdNetwork::SimulatedAdNetwork(const Settings& settings)
    : core_(std::make_shared<Core>(settings)) {
    if (settings.ownThread) worker_ = std::thread([this] { Work(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    std::shared_ptr<Ad> rewarded;
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        // The rewarded object holds the core; drop the core's hold on it to break the cycle.
        rewarded = std::move(core_->rewardedAd);
        core_->rewarded = 0;
    }
    core_->requested.Bump();
    if (worker_.joinable()) worker_.join();
}

void SimulatedAdNetwork::Work() {
    Core& c = *core_;
    std::uint32_t served = 0;
    for (;;) {
        // Steps are a game second or more apart: sleep at once.
        served = c.requested.WaitPast(served, 0);
        std::unique_lock lock(c.mutex);
        if (c.stopping) return;
        c.RunUntil(lock, c.target);
        lock.unlock();
        c.completed.Bump();
    }
}

void SimulatedAdNetwork::Advance(double realTimeSeconds) {
    // A handler calling Advance would wait for itself.
    bool inHandler =
        worker_.joinable() ? std::this_thread::get_id() == worker_.get_id() : advancing_;
    if (inHandler || !std::isfinite(realTimeSeconds)) return;
    Core& c = *core_;
    std::unique_lock lock(c.mutex);
    if (c.stopping) return;
    double floor = c.hasClock ? std::max(c.clock, c.target) : realTimeSeconds;
    c.target = std::max(floor, realTimeSeconds);
    // Most frames raise nothing; the worker is woken only for a step that has events to raise.
    c.ScheduleQueuedLoads(c.target);
    if (!c.Due(c.target)) {
        c.Idle(c.target);
        return;
    }
    if (!worker_.joinable()) {
        advancing_ = true;
        c.RunUntil(lock, c.target);
        advancing_ = false;
        return;
    }
    const std::uint32_t before = c.completed.Value();
    lock.unlock();
    c.requested.Bump();
    c.completed.WaitPast(before, kAnswerSpins);
}

void SimulatedAdNetwork::Initialize(std::string_view appId) { appId_ = appId; }

std::shared_ptr<Ad> SimulatedAdNetwork::CreateLocked(AdFormat format, std::uint64_t& id) {
    core_->Prune();
    id = core_->nextId++;
    auto ad = std::make_shared<AdObject>(core_, id, format);
    core_->ads.emplace(id, Entry{format, ad});
    return ad;
}

std::shared_ptr<Ad> SimulatedAdNetwork::CreateBanner(std::string_view) {
    std::lock_guard lock(core_->mutex);
    std::uint64_t id = 0;
    return CreateLocked(AdFormat::Banner, id);
}

std::shared_ptr<Ad> SimulatedAdNetwork::CreateInterstitial(std::string_view) {
    std::lock_guard lock(core_->mutex);
    std::uint64_t id = 0;
    return CreateLocked(AdFormat::Interstitial, id);
}

std::shared_ptr<Ad> SimulatedAdNetwork::RewardedVideo() {
    std::lock_guard lock(core_->mutex);
    if (!core_->rewardedAd) core_->rewardedAd = CreateLocked(AdFormat::Rewarded, core_->rewarded);
    return core_->rewardedAd;
}

void SimulatedAdNetwork::LoadRewarded(const AdRequest& request, std::string_view) {
    RewardedVideo()->Load(request);
}

std::optional<SimulatedAdNetwork::Showing> SimulatedAdNetwork::CurrentlyShowing() const {
    std::lock_guard lock(core_->mutex);
    const std::optional<Screen>& s = core_->screen;
    if (!s) return std::nullopt;
    double now = core_->clock;
    return Showing{s->format, std::max(0.0, s->end - now), core_->Closable(*s, now)};
}

void SimulatedAdNetwork::CloseShowing() { core_->Request(Command::Kind::Close, 0); }

bool SimulatedAdNetwork::BannerShowing() const {
    std::lock_guard lock(core_->mutex);
    return std::any_of(core_->ads.begin(), core_->ads.end(), [](const auto& kv) {
        return kv.second.format == AdFormat::Banner && kv.second.loaded && !kv.second.ad.expired();
    });
}

SimulatedAdNetwork::Mode SimulatedAdNetwork::ModeNamed(std::string_view name) {
    if (name == "offline") return Mode::Offline;
    if (name == "fail") return Mode::Fail;
    return Mode::Online;
}

std::size_t SimulatedAdNetwork::LiveAdCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->ads.size();
}

}  // namespace engine
