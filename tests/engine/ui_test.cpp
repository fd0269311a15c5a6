/*
 * Exercises the engine's UI end to end on a headless screen: hit testing, pointer routing, button
 * looks and listeners, rect layout, row layout and animator clips. The fixture makes one canvas,
 * and its helpers hang anchored elements and buttons under it. Input goes in through Send and
 * takes effect when Step runs a frame, so the checks on looks, clicks and drags come after a Step.
 * Click handlers write to the log that TakeSeen reads. Expected rectangles are in canvas units
 * while pointer positions are in screen pixels, half as large.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/render/Animator.h"
#include "engine/ui/RowLayout.h"
#include "engine/ui/Ui.h"

namespace enginetest {
namespace {

using engine::Button;
using engine::GameObject;
using engine::InputEvent;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Dragger : public engine::Component, public engine::DragHandler {
public:
    // Kept in order of arrival, so a test can check both how many drags came and what each
    // carried.
    std::vector<engine::PointerEvent> drags;
    void OnDrag(const engine::PointerEvent& event) override { drags.push_back(event); }
};

// The tolerance is needed because anchors such as 0.1 have no exact float value.
void ExpectRect(const Rect& r, float x, float y, float width, float height) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, width, 1e-3f);
    EXPECT_NEAR(r.height, height, 1e-3f);
}

// The headless screen is 540 x 960 pixels, so the 1080 x 1920 canvas is drawn at half size.
class UiTest : public EngineTest {
protected:
    UiTest() {
        canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // Anchors are fractions of the parent's rectangle and offsets are canvas units added to the
    // two anchored corners. On the 1080 wide canvas, anchors 0 to 0.5 without offsets span x 0 to
    // 540. When both anchors are the same point the size comes from the offsets alone.
    GameObject* Element(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                        Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
        GameObject* object = scene.CreateObject(name, &parent->GetTransform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->offsetMin = offsetMin;
        rect->offsetMax = offsetMax;
        return object;
    }
    Button* ButtonElement(const char* name, GameObject* parent, Vector2 anchorMin,
                          Vector2 anchorMax, Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
        auto* button = Element(name, parent, anchorMin, anchorMax, offsetMin, offsetMax)
                           ->AddComponent<Button>();
        // The listener keeps the pointer, not a copy of the text, so the name must outlive the
        // button. The tests pass string literals.
        button->AddListener([name] { See(std::string(name) + " clicked"); });
        return button;
    }
    std::string At(Vector2 screenPixel) const {
        GameObject* top = engine::EventSystem::ElementAt(screenPixel, backend.ScreenSize());
        // A miss becomes an empty string, so a table of cases can list it like a name.
        return top ? top->name : "";
    }
    void Send(InputEvent::Type type, Vector2 position, Vector2 delta = {}) {
        InputEvent event;
        event.type = type;
        event.position = position;
        event.delta = delta;
        engine.InjectInput(event);
    }

    GameObject* canvas = nullptr;
};

// Pointer events read the kept list of canvases: it must match a search of the scene through
// every change, including a canvas added later to an older object and one of another scene.
TEST_F(EngineTest, TheKeptCanvasesAreWhatASearchOfTheSceneFinds) {
    GameObject* parent = scene.CreateObject("Parent");
    GameObject* child = scene.CreateObject("Child", &parent->GetTransform());
    GameObject* older = scene.CreateObject("Older");
    GameObject* hidden = scene.CreateObject("Hidden");
    // Deactivated before its canvas is added, so the list must cope with a canvas that starts out
    // inactive.
    hidden->SetActive(false);
    hidden->AddComponent<engine::Canvas>();
    engine::Scene other;
    other.CreateObject("Elsewhere")->AddComponent<engine::Canvas>();
    // OfCurrentScene depends on which scene is current, so the choice is made explicit after the
    // second scene has been built.
    scene.MakeCurrent();
    auto same = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(engine::Canvas::OfCurrentScene(), scene.FindObjectsOfType<engine::Canvas>());
    };
    same("only an inactive one here");
    // The objects were created as Parent, Child, Older but get their canvases as Child, Older,
    // Parent. A list kept in the order of adding would differ from the search.
    child->AddComponent<engine::Canvas>();
    older->AddComponent<engine::Canvas>();
    parent->AddComponent<engine::Canvas>();
    same("added out of the objects' order");
    hidden->SetActive(true);
    parent->SetActive(false);
    same("one activated, a parent deactivated");
    parent->SetActive(true);
    // Destroy takes full effect at the end of the frame, so the two results are compared once
    // before the Step and once after it.
    scene.Destroy(older);
    same("being destroyed");
    Step();
    same("destroyed at the frame's end");
    // Child, Parent and the now active Hidden remain; Older is gone and Elsewhere belongs to the
    // other scene. The count also rules out two results that agree because both are empty.
    EXPECT_EQ(engine::Canvas::OfCurrentScene().size(), 3u);
}

TEST_F(UiTest, APressPicksTheTopmostActiveElementThatTakesEvents) {
    GameObject* back = Element("Back", canvas, {0, 0}, {1, 1});
    back->AddComponent<engine::Image>();
    ButtonElement("Left", back, {0, 0}, {0.5f, 1});  // canvas x 0..540
    // Covers canvas x 270 to 810 and y 480 to 1440, which is pixels 135 to 405 and 240 to 720.
    // Pixel (100, 480) therefore misses it and reaches Left.
    Button* popup = ButtonElement("Popup", canvas, {0.25f, 0.25f}, {0.75f, 0.75f});
    // Both anchors sit on the popup's corner at (810, 1440), so the offsets make a 100 unit square
    // from (710, 1340).
    ButtonElement("Close", &popup->GetGameObject(), {1, 1}, {1, 1}, {-100, -100}, {0, 0});
    // Created after the popup and as large as the canvas, it would win at each pixel on the screen
    // if it took events.
    auto* glass = Element("Glass", canvas, {0, 0}, {1, 1})->AddComponent<engine::Image>();
    glass->raycastTarget = false;
    // Later still than the glass, so it would cover the whole screen if inactive objects were not
    // skipped.
    ButtonElement("Hidden", canvas, {0, 0}, {1, 1})->GetGameObject().SetActive(false);

    struct Case {
        Vector2 pixel;
        const char* expected;
    };
    const Case cases[] = {
        {{10, 10}, "Left"},     // a child over its parent
        {{500, 10}, "Back"},    // canvas (1000, 20): only the background
        {{270, 480}, "Popup"},  // a later sibling over an earlier one's child
        {{100, 480}, "Left"},
        {{390, 710}, "Close"},  // canvas (780, 1420): the popup's corner button
        {{600, 480}, ""},       // off the screen
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.pixel), c.expected) << c.pixel.x << "," << c.pixel.y;

    glass->raycastTarget = true;
    EXPECT_EQ(At({270, 480}), "Glass");
    // Disabling the component has the same effect here as clearing raycastTarget: the element
    // below is found again.
    glass->enabled = false;
    EXPECT_EQ(At({270, 480}), "Popup");
    popup->GetGameObject().SetActive(false);
    EXPECT_EQ(At({270, 480}), "Left");
    EXPECT_EQ(At({390, 710}), "Back") << "children of an inactive element are hidden too";
}

TEST_F(UiTest, AReleaseOverThePressedButtonClicksItAndDragsGoToTheDragHandler) {
    ButtonElement("Left", canvas, {0, 0}, {0.5f, 1});
    ButtonElement("Right", canvas, {0.5f, 0}, {1, 1});
    // A strip over canvas y 1720 to 1920, pixels 860 to 960. As the last sibling it lies over both
    // buttons there, so a press at y 900 lands on it and not on Left.
    GameObject* sliderObject = Element("Slider", canvas, {0, 1}, {1, 1}, {0, -200}, {0, 0});
    auto* slider = sliderObject->AddComponent<Dragger>();
    Step();

    Send(InputEvent::Type::PointerDown, {100, 400});
    // The release is 20 pixels away from the press on each axis but still on Left, so it counts as
    // a click. Both events are handled in one frame.
    Send(InputEvent::Type::PointerUp, {120, 420});
    Step();
    EXPECT_THAT(TakeSeen(), ElementsAre("Left clicked"));

    // Released elsewhere: neither the pressed button nor the one under the pointer clicks.
    Send(InputEvent::Type::PointerDown, {100, 400});
    Step();
    Send(InputEvent::Type::PointerUp, {400, 400});
    Step();
    // A second release with no press before it must not click Right, although the pointer is over
    // it.
    Send(InputEvent::Type::PointerUp, {400, 400});
    Step();
    EXPECT_THAT(TakeSeen(), IsEmpty());

    Send(InputEvent::Type::PointerDown, {100, 900});
    Send(InputEvent::Type::PointerMove, {150, 900}, {50, 0});
    Step();
    Send(InputEvent::Type::PointerMove, {150, 700}, {0, -200});  // the drag follows off the element
    Send(InputEvent::Type::PointerUp, {150, 700});
    // The pointer is already up, so this move must not be reported; the count of two below depends
    // on it.
    Send(InputEvent::Type::PointerMove, {200, 700}, {50, 0});
    Step();
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(slider->drags.size(), 2u);
    EXPECT_EQ(slider->drags[0].position, (Vector2{150, 900}));
    EXPECT_EQ(slider->drags[0].delta, (Vector2{50, 0}));
    EXPECT_EQ(slider->drags[1].delta, (Vector2{0, -200}));

    // A drag that began on a button does not reach the slider.
    Send(InputEvent::Type::PointerDown, {400, 400});
    Send(InputEvent::Type::PointerMove, {400, 900}, {0, 500});
    Step();
    EXPECT_EQ(slider->drags.size(), 2u);
}

// Takes clicks without being a Button, which shows that a click reaches the handler interface and
// not just the button class.
class Catcher : public engine::Component, public engine::ClickHandler {
public:
    void OnPointerClick() override { See(GetGameObject().name + " clicked"); }
};

// What the pointer shows, frame by frame: the button the mouse is over lights up; a press holds
// its button down while the pointer stays on it and keeps the others from lighting up; a click
// on an element with a click handler reaches it.
TEST_F(UiTest, HoverAndHeldLooksFollowTheMouseAndClickHandlersTakeClicks) {
    GameObject* back = Element("Back", canvas, {0, 0}, {1, 1});
    back->AddComponent<engine::Image>();
    back->AddComponent<Catcher>();
    // The two buttons fill the lower half, up to pixel y 480, so (400, 900) has just the backdrop
    // under it.
    Button* left = ButtonElement("Left", canvas, {0, 0}, {0.5f, 0.5f});
    Button* right = ButtonElement("Right", canvas, {0.5f, 0}, {1, 0.5f});
    Step();

    struct Case {
        InputEvent::Type type;
        Vector2 at;
        const char* hovered;
        const char* held;
    };
    using T = InputEvent::Type;
    const Case cases[] = {
        {T::PointerHover, {100, 100}, "Left", ""},
        {T::PointerHover, {400, 100}, "Right", ""},
        {T::PointerHover, {400, 900}, "", ""},     // over the backdrop, not a button
        {T::PointerDown, {100, 100}, "", "Left"},  // the hover stays where the mouse last was
        {T::PointerMove, {400, 100}, "", ""},      // dragged off: not held, nothing else lit
        {T::PointerMove, {110, 100}, "", "Left"},
        {T::PointerUp, {110, 100}, "Left", ""},  // a mouse stays where it let go
        {T::PointerHover, {-1, -1}, "", ""},     // it left the window
    };
    // State carries over from one case to the next, so the order of the rows matters: the release
    // row needs the press and the return to Left before it.
    for (const Case& c : cases) {
        Send(c.type, c.at);
        Step();
        std::string hovered, held;
        // Names are joined, so two buttons lit at once would give "LeftRight" and match no
        // expected value.
        for (Button* b : {left, right}) {
            if (b->Hovered()) hovered += b->GetGameObject().name;
            // The look that lingers after a click is left out through RecentlyPressed, so that
            // held means the pointer is down on the button now.
            if (b->LooksPressed() && !b->RecentlyPressed()) held += b->GetGameObject().name;
        }
        EXPECT_EQ(hovered, c.hovered) << "case " << (&c - cases);
        EXPECT_EQ(held, c.held) << "case " << (&c - cases);
        EXPECT_EQ(engine.OverButton(), hovered != "") << "case " << (&c - cases);
    }
    // One click for the whole table: leaving Left and coming back before the release does not
    // cancel it.
    EXPECT_THAT(TakeSeen(), ElementsAre("Left clicked"));

    // The last case moved the mouse out of the window, so Left has to be hovered again before it
    // can lose its look.
    Send(T::PointerHover, {100, 100});
    Step();
    left->GetGameObject().SetActive(false);
    Step();
    EXPECT_FALSE(left->Hovered()) << "a hidden button loses its look";

    Send(T::PointerDown, {400, 900});
    Send(T::PointerUp, {400, 900});
    Step();
    EXPECT_THAT(TakeSeen(), ElementsAre("Back clicked"));
}

TEST_F(UiTest, ButtonListenersRunInOrderAndMayChangeTheListWhileRunning) {
    auto* button = Element("Button", canvas, {0, 0}, {1, 1})->AddComponent<Button>();
    std::vector<std::string> calls;
    button->AddListener([&] { calls.push_back("first"); });
    button->AddListener([&] {
        calls.push_back("second");
        // Changes the list while Click is walking it. The new listener must neither run in this
        // click nor disturb the third one.
        button->AddListener([&] { calls.push_back("added"); });
    });
    button->AddListener([&] { calls.push_back("third"); });
    button->Click();
    EXPECT_THAT(calls, ElementsAre("first", "second", "third")) << "an added listener waits";
    EXPECT_TRUE(button->RecentlyPressed());
    // Ten frames are enough for the pressed look to run out.
    Step(10);
    EXPECT_FALSE(button->RecentlyPressed());

    calls.clear();
    button->RemoveAllListeners();
    button->AddListener([&] {
        calls.push_back("clearing");
        // Clearing the list from inside a click must also stop the listeners that have not run
        // yet, so "removed" is not recorded.
        button->RemoveAllListeners();
    });
    button->AddListener([&] { calls.push_back("removed"); });
    button->Click();
    // The list is empty by now, so "clearing" appears once although Click is called twice.
    button->Click();
    EXPECT_THAT(calls, ElementsAre("clearing"));
    EXPECT_EQ(button->ListenerCount(), 0u);

    calls.clear();
    button->AddListener([&] { calls.push_back("never"); });
    button->interactable = false;
    button->Click();
    EXPECT_THAT(calls, IsEmpty());

    // A listener may destroy the button's own object.
    button->interactable = true;
    // Drops the "never" listener, which would otherwise run now that the button is interactable
    // again.
    button->RemoveAllListeners();
    button->AddListener([&] { scene.DestroyImmediate(&button->GetGameObject()); });
    button->AddListener([&] { calls.push_back("after destroy"); });
    // The pointer dangles after this call, so the last check asks the scene instead of the button.
    // Click itself must not touch the button or run its next listener after the destruction.
    button->Click();
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(scene.FindObjectOfType<Button>(), nullptr);
}

TEST_F(UiTest, RectTransformsNestAnchorsAndOffsetsUnderACanvasScaledToTheScreen) {
    GameObject* panel = Element("Panel", canvas, {0.1f, 0.2f}, {0.9f, 0.8f}, {10, 20}, {-10, -20});
    GameObject* badge = Element("Badge", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -25}, {50, 25});
    GameObject* corner = Element("Corner", panel, {1, 0}, {1, 0}, {-30, 0}, {0, 30});
    auto rectOf = [](GameObject* o, Vector2 screen) {
        return o->GetComponent<RectTransform>()->CanvasRectOf(screen);
    };

    // These screens share the canvas's 9:16 shape, so the rectangles in canvas units are the same
    // for each. The panel's left edge is 0.1 * 1080 + 10 = 118 and its right edge 0.9 * 1080 - 10
    // = 962, which makes it 844 wide.
    for (Vector2 screen : {Vector2{540, 960}, Vector2{1080, 1920}, Vector2{270, 480}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        ExpectRect(canvas->GetComponent<engine::Canvas>()->CanvasRect(screen), 0, 0, 1080, 1920);
        ExpectRect(rectOf(panel, screen), 118, 404, 844, 1112);
        ExpectRect(rectOf(badge, screen), 490, 935, 100, 50);
        ExpectRect(rectOf(corner, screen), 932, 404, 30, 30);
    }
    EXPECT_NEAR(canvas->GetComponent<engine::Canvas>()->Scale({540, 960}), 0.5f, 1e-6f);

    // A wider screen fits the height and widens the canvas.
    const Vector2 wide{1080, 960};
    ExpectRect(canvas->GetComponent<engine::Canvas>()->CanvasRect(wide), 0, 0, 2160, 1920);
    // The scale stays 960 / 1920 = 0.5, so the canvas is 1080 / 0.5 = 2160 wide. The panel then
    // runs from 216 + 10 to 1944 - 10.
    ExpectRect(rectOf(panel, wide), 226, 404, 1708, 1112);

    // Scale is about the centre.
    badge->GetTransform().localScale = {2, 0.5f, 1};
    // The centre stays at (540, 960) while 100 x 50 becomes 200 x 25, so the corner moves to (440,
    // 947.5).
    ExpectRect(rectOf(badge, {540, 960}), 440, 947.5f, 200, 25);

    // With no canvas above it there is nothing to measure against, and the result is an empty
    // rectangle.
    GameObject* loose = scene.CreateObject("Loose");
    loose->AddComponent<RectTransform>();
    ExpectRect(loose->GetComponent<RectTransform>()->CanvasRectOf({540, 960}), 0, 0, 0, 0);
}

// A row centres its active children side by side, each as wide as it asks and placed up and down
// as it asks; one that is hidden leaves the others centred.
TEST_F(UiTest, ARowCentresItsActiveChildrenSideBySide) {
    // The row spans x 100 to 980 and y 40 to 160. That is 880 units, less than the 900 its
    // children ask for, so they stick out by 10 on each side.
    GameObject* row = Element("Row", canvas, {0, 0}, {1, 0}, {100, 40}, {-100, 160});
    row->AddComponent<engine::RowLayout>()->spacing = 40;
    GameObject* close = Element("Close", row, {0.5f, 0}, {0.5f, 1}, {-180, 0}, {180, 0});
    GameObject* watch = Element("Watch", row, {0.5f, 0}, {0.5f, 1}, {-180, 0}, {180, 0});
    GameObject* badge = Element("Badge", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -25}, {50, 25});
    auto rectOf = [](GameObject* o) {
        return o->GetComponent<RectTransform>()->CanvasRectOf({540, 960});
    };

    // 360 + 40 + 360 + 40 + 100 = 900 units, centred on x = 540.
    ExpectRect(rectOf(close), 90, 40, 360, 120);
    ExpectRect(rectOf(watch), 490, 40, 360, 120);
    ExpectRect(rectOf(badge), 890, 75, 100, 50);

    watch->SetActive(false);
    // A hidden child gives up its gap as well as its width: 360 + 40 + 100 = 500, so the row
    // starts at 540 - 250 = 290.
    ExpectRect(rectOf(close), 290, 40, 360, 120);
    ExpectRect(rectOf(badge), 690, 75, 100, 50);
    badge->SetActive(false);
    ExpectRect(rectOf(close), 360, 40, 360, 120);
}

TEST_F(UiTest, AnAnimatorTriggerTweensOverTheClipInRealTimeAndIsRecorded) {
    GameObject* panel = Element("Panel", canvas, {0, 0}, {1, 1});
    // A start away from zero shows that the LocalOffset track is added to the resting position:
    // the end is (1, 2, 0), not (0, 2, 0).
    panel->GetTransform().localPosition = {1, 0, 0};
    panel->AddComponent<engine::UiGroup>();
    auto* animator = panel->AddComponent<engine::Animator>();
    engine::AnimationClip pop;
    pop.duration = 0.5f;
    pop.tracks.push_back(
        {engine::AnimatedProperty::LocalScale, {{0, {0, 0, 0}}, {0.5f, {1, 1, 1}}}});
    pop.tracks.push_back(
        {engine::AnimatedProperty::LocalOffset, {{0, {0, 0, 0}}, {0.5f, {0, 2, 0}}}});
    // Alpha is a single number and is read from the x of each key.
    pop.tracks.push_back(
        {engine::AnimatedProperty::GroupAlpha, {{0, {0, 0, 0}}, {0.5f, {1, 0, 0}}}});
    animator->clips["Pop"] = pop;
    // Has no tracks, so its one visible effect is the deactivation when its time is up.
    engine::AnimationClip hide;
    hide.duration = 0.1f;
    hide.deactivateAtEnd = true;
    animator->clips["Hide"] = hide;
    Step();

    animator->SetTrigger("Pop");
    EXPECT_EQ(animator->Playing(), "Pop");
    // Checked before any Step: the trigger itself must apply the first key, or the panel would
    // show at full size for a moment.
    ExpectNear(panel->GetTransform().localScale, {0, 0, 0});

    // Frozen game time does not hold the tween back.
    Clock().SetTimeScale(0);
    // Fifteen frames make 0.25 seconds, half of the clip. The easing passes through the middle
    // value there, so exact halves can be expected.
    Step(15);
    EXPECT_NEAR(animator->PlayingTime(), 0.25f, 1e-4f);
    ExpectNear(panel->GetTransform().localScale, {0.5f, 0.5f, 0.5f});
    ExpectNear(panel->GetTransform().localPosition, {1, 1, 0});
    EXPECT_NEAR(panel->GetComponent<engine::UiGroup>()->alpha, 0.5f, 1e-4f);
    Step(7);
    const float eased = panel->GetTransform().localScale.x;
    // After 22 frames the value is only bounded, which leaves the exact shape of the easing curve
    // open.
    EXPECT_GT(eased, 0.5f);
    EXPECT_LT(eased, 1);
    Step(8);
    ExpectNear(panel->GetTransform().localScale, {1, 1, 1});
    ExpectNear(panel->GetTransform().localPosition, {1, 2, 0});
    EXPECT_EQ(animator->Playing(), "");
    // The end values must hold after the clip has finished.
    Step(5);
    ExpectNear(panel->GetTransform().localScale, {1, 1, 1});

    // No clip has this name, so nothing plays, yet the trigger still shows up in FiredTriggers.
    animator->SetTrigger("Silent");
    EXPECT_EQ(animator->Playing(), "");
    animator->SetTrigger("Hide");
    // Seven frames are about 0.117 seconds, just past the clip's 0.1.
    Step(7);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_THAT(animator->FiredTriggers(), ElementsAre("Pop", "Silent", "Hide"));
}

}  // namespace
}  // namespace enginetest
