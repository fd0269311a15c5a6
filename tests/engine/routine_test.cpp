/*
 * Tests how coroutines run on their host components: when a step is resumed, how waits are timed,
 * and what becomes of a coroutine frame when its routine or its owner ends. StartRoutine runs the
 * body up to its first co_await before it returns, and later steps come from the frames that Step
 * drives. Test coroutines report through counters passed in by pointer or through the log that See
 * fills and TakeSeen empties. The counters must outlive the frames that write to them, so tests
 * that loop over cases unload the scene before the next round.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Object.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::NextFrame;
using engine::Ref;
using engine::Routine;
using engine::RoutineId;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using RoutineTest = EngineTest;

// Counts its steps, one per frame, for ever.
Routine Ticker(int* steps) {
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

// Lives as long as its routine frame does.
struct FrameGuard {
    int* alive;
    explicit FrameGuard(int* counter) : alive(counter) { ++*alive; }
    ~FrameGuard() { --*alive; }
    // A copy would take one off the counter without having added one, so copying is ruled out.
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

Routine Guarded(int* alive) {
    // The guard is built in the first step and destroyed with the suspended frame. The loop has no
    // exit, so the count falls only when something else ends the routine.
    FrameGuard guard(alive);
    for (;;) co_await NextFrame{};
}

// The name is taken by value so that it is kept in the coroutine frame; a reference to a temporary
// would dangle by the time the second step reads it.
Routine Announce(std::string name) {
    See(name + " first");
    co_await NextFrame{};
    See(name + " second");
}

Routine Nesting(Host* self, Host* other) {
    co_await NextFrame{};
    See("parent before");
    other->StartRoutine(Announce("other"));
    self->StartRoutine(Announce("own"));
    See("parent after");
}

// Makes objects as it goes.
Routine Spawner(Host* on) {
    for (;;) {
        on->GetGameObject().GetScene().CreateObject("Spawned", &on->GetTransform());
        co_await WaitForSeconds{0.05f};
    }
}

Routine LongRealtimeWait(int* alive) {
    FrameGuard guard(alive);
    co_await WaitForSecondsRealtime{100};
}

// Starts a routine on its host as its frame goes, as a scope guard that starts a fade-out would.
struct StartOnExit {
    // Used from the destructor, so the host must still accept StartRoutine while its routines'
    // frames are being torn down.
    Host* host;
    int* alive;
    ~StartOnExit() { host->StartRoutine(Guarded(alive)); }
};

Routine StartsOnExit(Host* host, int* alive) {
    FrameGuard guard(alive);
    // Locals go in reverse order: this one first starts a Guarded routine, adding one to the
    // counter, and then the guard takes one off. Ending one such frame thus leaves the count as it
    // was until the new routine ends too.
    StartOnExit onExit{host, alive};
    for (;;) co_await NextFrame{};
}

class RoutineHostTest : public RoutineTest {
protected:
    Host* MakeHost(const char* name = "Host") {
        return scene.CreateObject(name)->AddComponent<Host>();
    }
};

TEST_F(RoutineHostTest, TheFirstStepRunsInsideStartAndNextFrameResumesOncePerFrame) {
    Host* host = MakeHost();
    int steps = 0;
    RoutineId id = host->StartRoutine(Ticker(&steps));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(host->IsRoutineRunning(id));
    Step();
    EXPECT_EQ(steps, 2);
    Step(3);
    EXPECT_EQ(steps, 5);
}

// A routine started while routines are being resumed must still wait for the next frame, wherever
// its owner sits in the resume order.
TEST_F(RoutineHostTest, NextFrameNeverResumesInTheFrameItWasAwaitedIn) {
    enum class Owner { Same, RunsEarlier, RunsLater };
    for (Owner owner : {Owner::Same, Owner::RunsEarlier, Owner::RunsLater}) {
        SCOPED_TRACE(static_cast<int>(owner));
        int idle = 0;
        Host* earlier = MakeHost("Earlier");
        earlier->StartRoutine(Ticker(&idle));  // registers this host's runner first
        Host* starter = MakeHost("Starter");
        Host* later = MakeHost("Later");
        // Covers the three places the target can have in the resume order. With RunsLater its
        // runner is still due in the same frame, so the new routine would get a second step at
        // once if the frame of its await were not taken into account.
        Host* target = owner == Owner::Same          ? starter
                       : owner == Owner::RunsEarlier ? earlier
                                                     : later;

        int childSteps = 0;
        // The lambda captures nothing and takes what it needs as parameters, which the coroutine
        // copies into its frame; captures would stay in the lambda object, and that may go before
        // the coroutine ends.
        auto starterRoutine = [](Host* on, int* steps) -> Routine {
            co_await NextFrame{};
            on->StartRoutine(Ticker(steps));
        };
        starter->StartRoutine(starterRoutine(target, &childSteps));
        later->StartRoutine(Ticker(&idle));  // this runner resumes after the starter's
        Step();
        EXPECT_EQ(childSteps, 1) << "started during the routine phase, first step only";
        Step();
        EXPECT_EQ(childSteps, 2);
        scene.Unload();
    }

    // Started from Update: the wait lasts until the next frame's routine phase.
    Host* host = MakeHost();
    auto* recorder = host->GetGameObject().AddComponent<Recorder>();
    int steps = 0;
    recorder->onUpdate = [&](Recorder& self) {
        // Starts one ticker only, in the first Update; a second one in the next frame would add
        // its own steps to the same counter.
        if (self.updates == 1) self.StartRoutine(Ticker(&steps));
    };
    Step();
    EXPECT_EQ(steps, 1);
    Step();
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineHostTest, WaitsCountScaledOrRealTime) {
    auto waiter = [](bool realtime, float seconds, int* done) -> Routine {
        if (realtime) {
            co_await WaitForSecondsRealtime{seconds};
        } else {
            co_await WaitForSeconds{seconds};
        }
        ++*done;
    };
    struct Case {
        bool realtime;
        float timeScale;
        int framesBefore;  // the wait is still on after this many frames, and over one frame later
    };
    // At half speed each 60 Hz frame adds 1/120 s of scaled time, so 0.1 s takes 12 frames and the
    // wait is still on after 11.
    const Case cases[] = {
        {true, 1, 5},   // 0.1 s at 60 Hz ends on the sixth frame
        {false, 1, 5},  //
        {true, 0, 5},   // real time runs on while the game is frozen
        {false, 0.5f, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "realtime " << c.realtime << " scale " << c.timeScale);
        Clock().SetTimeScale(c.timeScale);
        int done = 0;
        MakeHost()->StartRoutine(waiter(c.realtime, 0.1f, &done));
        Step(c.framesBefore);
        EXPECT_EQ(done, 0);
        Step();
        EXPECT_EQ(done, 1);
        scene.Unload();
    }

    Clock().SetTimeScale(0);
    int frozen = 0;
    MakeHost()->StartRoutine(waiter(false, 0.1f, &frozen));
    Step(120);
    EXPECT_EQ(frozen, 0) << "scaled waits stand still at time scale 0";
    Clock().SetTimeScale(1);
    Step(6);
    EXPECT_EQ(frozen, 1);
}

TEST_F(RoutineHostTest, StoppingOneOrAllEndsOnlyThoseRoutines) {
    Host* host = MakeHost();
    Host* other = MakeHost("Other");
    int a = 0, b = 0, c = 0;
    RoutineId idA = host->StartRoutine(Ticker(&a));
    RoutineId idB = host->StartRoutine(Ticker(&b));
    other->StartRoutine(Ticker(&c));

    host->StopRoutine(idA);
    EXPECT_FALSE(host->IsRoutineRunning(idA));
    EXPECT_TRUE(host->IsRoutineRunning(idB));
    EXPECT_EQ(host->RunningRoutineCount(), 1u);
    Step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    host->StopAllRoutines();
    EXPECT_EQ(host->RunningRoutineCount(), 0u);
    Step();
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    host->StopRoutine(idA);  // stopping what is already gone is harmless
}

TEST_F(RoutineHostTest, ARoutineMayStopItselfOrEndItsOwner) {
    enum class Ending { StopSelf, StopAll, DestroyOwner, DestroyOwnerNow };
    for (Ending ending :
         {Ending::StopSelf, Ending::StopAll, Ending::DestroyOwner, Ending::DestroyOwnerNow}) {
        SCOPED_TRACE(static_cast<int>(ending));
        Host* host = MakeHost();
        // Tells at the end whether the owner still exists; the raw host pointer may be used after
        // that only if it does.
        Ref<GameObject> owner(&host->GetGameObject());
        int alive = 0, steps = 0, after = 0;
        RoutineId self = 0;
        auto ender = [](Host* on, Ending how, RoutineId* id, int* aliveCount, int* stepCount,
                        int* afterCount) -> Routine {
            FrameGuard guard(aliveCount);
            for (;;) {
                co_await NextFrame{};
                if (++*stepCount == 2) {
                    Ref<GameObject> object(&on->GetGameObject());
                    switch (how) {
                    case Ending::StopSelf: on->StopRoutine(*id); break;
                    case Ending::StopAll: on->StopAllRoutines(); break;
                    case Ending::DestroyOwner:
                        on->GetGameObject().GetScene().Destroy(object.Get());
                        break;
                    // Even the immediate form, when called from the owner's own routine, has to
                    // leave the owner and this frame in place until the step reaches its next
                    // co_await.
                    case Ending::DestroyOwnerNow:
                        on->GetGameObject().GetScene().DestroyImmediate(object.Get());
                        break;
                    }
                    // The step goes on to its next co_await with its owner still in place.
                    EXPECT_TRUE(object);
                    ++*afterCount;
                }
            }
        };
        // The id exists only once StartRoutine has returned, so the routine gets a pointer to it
        // and reads it in a later frame.
        self = host->StartRoutine(ender(host, ending, &self, &alive, &steps, &after));
        Step(2);
        EXPECT_EQ(after, 1);
        Step(3);
        EXPECT_EQ(steps, 2) << "never resumed after ending";
        EXPECT_EQ(alive, 0) << "its frame is gone";
        bool ownerGoes = ending == Ending::DestroyOwner || ending == Ending::DestroyOwnerNow;
        EXPECT_EQ(static_cast<bool>(owner), !ownerGoes);
        if (owner) {
            EXPECT_EQ(host->RunningRoutineCount(), 0u);
        }
        scene.Unload();
    }
}

TEST_F(RoutineHostTest, DestroyingTheOwnerEndsItsRoutinesAndFreesTheirFrames) {
    int alive = 0;
    Host* host = MakeHost();
    host->StartRoutine(Guarded(&alive));
    host->StartRoutine(Guarded(&alive));
    GameObject* child = scene.CreateObject("Child", &host->GetTransform());
    child->AddComponent<Host>()->StartRoutine(Guarded(&alive));
    Step();
    ASSERT_EQ(alive, 3);

    scene.Destroy(&host->GetGameObject());
    // Destroy just queues the object, so the three frames are still there until the end of the
    // next Step.
    EXPECT_EQ(alive, 3);
    Step();
    EXPECT_EQ(alive, 0);

    Host* now = MakeHost("Now");
    now->StartRoutine(Guarded(&alive));
    scene.DestroyImmediate(&now->GetGameObject());
    EXPECT_EQ(alive, 0);
    Step();
}

TEST_F(RoutineHostTest, AFrameThatStartsARoutineAsItGoesCanBeEndedEveryWay) {
    enum class Ending { StopAll, DestroyNow, DestroyAtFrameEnd };
    for (Ending ending : {Ending::StopAll, Ending::DestroyNow, Ending::DestroyAtFrameEnd}) {
        SCOPED_TRACE(static_cast<int>(ending));
        int alive = 0;
        Host* host = MakeHost();
        for (int i = 0; i < 4; ++i) host->StartRoutine(StartsOnExit(host, &alive));
        Step();
        ASSERT_EQ(alive, 4);
        // Each ending tears down four frames, and each frame starts a new routine on the same host
        // while that is going on.
        switch (ending) {
        case Ending::StopAll: host->StopAllRoutines(); break;
        case Ending::DestroyNow: scene.DestroyImmediate(&host->GetGameObject()); break;
        case Ending::DestroyAtFrameEnd: scene.Destroy(&host->GetGameObject()); break;
        }
        Step();
        // Stopped: the routines started on the way out run on. Destroyed: they go with the owner.
        EXPECT_EQ(alive, ending == Ending::StopAll ? 4 : 0);
        scene.Unload();
        EXPECT_EQ(alive, 0);
    }
}

TEST_F(RoutineHostTest, AThrowingRoutineIsLoggedAndOnlyItEnds) {
    auto thrower = [](int throwAtStep, int* steps) -> Routine {
        for (;;) {
            // With 1 the exception is thrown inside StartRoutine, with 3 in the second frame;
            // neither may reach the caller, so the log is where it shows.
            if (++*steps == throwAtStep)
                throw std::runtime_error("boom at " + std::to_string(*steps));
            co_await NextFrame{};
        }
    };
    Host* host = MakeHost();
    int first = 0, later = 0, bystander = 0;
    RoutineId atOnce = host->StartRoutine(thrower(1, &first));
    EXPECT_FALSE(host->IsRoutineRunning(atOnce));
    RoutineId second = host->StartRoutine(thrower(3, &later));
    host->StartRoutine(Ticker(&bystander));
    Step(4);

    EXPECT_THAT(engine::Log::Errors(), ElementsAre(HasSubstr("boom at 1"), HasSubstr("boom at 3")));
    EXPECT_FALSE(host->IsRoutineRunning(second));
    EXPECT_EQ(later, 3);
    EXPECT_EQ(bystander, 5);
    EXPECT_EQ(host->RunningRoutineCount(), 1u);
}

TEST_F(RoutineHostTest, ARoutineStartedFromARoutineRunsItsFirstStepAtOnce) {
    Host* outer = MakeHost("Outer");
    Host* inner = MakeHost("Inner");
    outer->StartRoutine(Nesting(outer, inner));
    Step();
    EXPECT_THAT(TakeSeen(),
                ElementsAre("parent before", "other first", "own first", "parent after"));
    Step();
    // The two routines have different hosts, and the order in which hosts are resumed is left open
    // here.
    EXPECT_THAT(TakeSeen(), UnorderedElementsAre("other second", "own second"));
}

// The engine's own handles count as objects; a destroyed scene must give every one back.
TEST(RoutineLeakTest, LiveObjectCountReturnsOnceASceneWithRoutinesIsDestroyed) {
    const std::size_t before = engine::ObjectTable::LiveCount();
    // Declared outside the block because guards in the frames still suspended at the end write to
    // it while the scene is destroyed.
    int alive = 0;
    {
        // Destroyed last of the three, after the engine and the backend, with routines still
        // suspended on its objects.
        engine::Scene scene;
        backends::HeadlessBackend backend;
        engine::Engine loop(scene, backend);
        for (int i = 0; i < 5; ++i) {
            GameObject* object = scene.CreateObject("Holder");
            scene.CreateObject("Child", &object->GetTransform())
                ->AddComponent<Host>()
                ->StartRoutine(Guarded(&alive));
            auto* host = object->AddComponent<Host>();
            host->StartRoutine(Guarded(&alive));
            // One routine spawns objects as it goes, one waits in real time, one is stopped.
            host->StartRoutine(Spawner(host));
            host->StartRoutine(LongRealtimeWait(&alive));
            // The first step has already built the guard when the routine is stopped, so its frame
            // has something to release before any engine frame runs.
            host->StopRoutine(host->StartRoutine(Guarded(&alive)));
        }
        for (int i = 0; i < 10; ++i) loop.Step();
        EXPECT_GT(engine::ObjectTable::LiveCount(), before);
        EXPECT_GT(alive, 0);
    }
    EXPECT_EQ(engine::ObjectTable::LiveCount(), before);
    EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace enginetest
