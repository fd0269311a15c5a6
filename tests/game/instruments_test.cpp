/*
 * Checks that delays handed to Instruments run their action once, on time, and independently of
 * whoever asked. The tests schedule through the static InvokeAfter, then advance the fixture's
 * frames with Step and count runs in a local that the action captures by reference. That local
 * must therefore outlive the pending action, so the frames are stepped before it goes out of
 * scope.
 */
#include "GameFixture.h"

#include <cstdint>
#include <functional>

#include "engine/core/GameObject.h"
#include "game/play/Instruments.h"

namespace {

using game::Instruments;

using InstrumentsTest = BareSceneFixture;

// Schedules a delay when it starts, as the game's components do.
class Scheduler final : public engine::Component {
public:
    std::function<void()> action;
    float seconds = 0;

    void Start() override { Instruments::InvokeAfter(action, seconds); }
};

TEST_F(InstrumentsTest, RunsOnceAtTheFirstFrameAtOrAfterTheDelayInRealTime) {
    struct Case {
        std::int64_t stepNanos;
        float timeScale;
        float seconds;
        // At the default step 0.5 s takes 30 frames, whatever the time scale. With 200 ms steps,
        // frames land at 0.2, 0.4 and 0.6 s, so the third is the first at or past 0.5 s.
        int dueFrame;  // frames after the call
    };
    const Case cases[] = {
        {backends::HeadlessBackend::kDefaultStepNanos, 1, 0.5f, 30},
        {backends::HeadlessBackend::kDefaultStepNanos, 0.5f, 0.5f, 30},
        {backends::HeadlessBackend::kDefaultStepNanos, 0, 0.5f, 30},
        {200'000'000, 0, 0.5f, 3},  // no frame lands on the due time
        {backends::HeadlessBackend::kDefaultStepNanos, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.stepNanos << " scale " << c.timeScale
                                        << " delay " << c.seconds);
        backend.SetStep(c.stepNanos);
        scene.GetClock().SetTimeScale(c.timeScale);
        int runs = 0;
        Instruments::InvokeAfter([&runs] { ++runs; }, c.seconds);
        // Stops one frame short of the due one. For the zero delay this is no frame at all, which
        // shows that the call itself doesn't run the action.
        Step(c.dueFrame - 1);
        EXPECT_EQ(runs, 0);
        Step();
        EXPECT_EQ(runs, 1);
        Step(40);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(InstrumentsTest, TheSameActionScheduledTwiceRunsTwice) {
    int runs = 0;
    std::function<void()> action = [&runs] { ++runs; };
    Instruments::InvokeAfter(action, 0.1f);
    Instruments::InvokeAfter(action, 0.1f);
    Step(6);
    EXPECT_EQ(runs, 2);
    Step(30);
    EXPECT_EQ(runs, 2);
}

TEST_F(InstrumentsTest, WithNoInstrumentsInTheSceneTheFirstCallMakesOne) {
    ASSERT_EQ(scene.FindObjectOfType<Instruments>(true), nullptr);
    int runs = 0;
    Instruments::InvokeAfter([&runs] { ++runs; }, 0);
    // Must reuse the object the first call made, or the search below would find two.
    Instruments::InvokeAfter([&runs] { ++runs; }, 0);

    auto all = scene.FindObjectsOfType<Instruments>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->GetGameObject().name, "(singleton) Instruments");
    Step();
    EXPECT_EQ(runs, 2);
}

TEST_F(InstrumentsTest, ADelayOutlivesTheComponentThatScheduledIt) {
    engine::GameObject* object = scene.CreateObject("Caller");
    auto* caller = object->AddComponent<Scheduler>();
    engine::Ref<Scheduler> callerRef(caller);
    bool callerGoneWhenRun = false;
    int runs = 0;
    caller->seconds = 0.5f;
    caller->action = [&] {
        ++runs;
        // Read while the action runs, so it records whether the component was already gone at that
        // moment.
        callerGoneWhenRun = !callerRef;
    };
    Step();  // Start schedules the delay
    scene.Destroy(object);
    Step();
    ASSERT_FALSE(callerRef);

    // With the frame stepped after Destroy, this passes the 30 frames that 0.5 s takes.
    Step(30);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(callerGoneWhenRun);
}

}  // namespace
