/*
 * Checks how a scene's canvases turn into a flat list of pixel quads, in drawing order, and how
 * that list and the text cache behave. The fixture builds a small object tree, Collect lays it out
 * for a 540 x 960 view, and the tests read positions, colours and kinds from the result. Later
 * quads lie over earlier ones, so the index of a quad matters as much as its contents.
 * CoveringQuad is tested on hand-made lists and TextCache on its own, without a scene.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/sdl/TextCache.h"
#include "backends/sdl/UiRenderer.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/ui/Ui.h"

namespace {

using backends::UiQuad;
using backends::UiQuadKind;
using engine::GameObject;
using engine::Vector2;

// The canvas is 1080 x 1920 units on a 540 x 960 screen: half a pixel per unit.
class UiRendererTest : public ::testing::Test {
protected:
    UiRendererTest() {
        scene.MakeCurrent();
        canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    // With both anchors at zero the offsets are plain corner positions from the parent's origin,
    // whatever the parent's size. Halving them gives pixels: {100, 200} to {300, 600} becomes x
    // 50, y 100, 100 wide and 200 high.
    GameObject* Element(GameObject* parent, Vector2 offsetMin, Vector2 offsetMax) {
        GameObject* object = scene.CreateObject("Element", &parent->GetTransform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->offsetMin = offsetMin;
        rect->offsetMax = offsetMax;
        return object;
    }

    engine::Image* Picture(GameObject* parent, Vector2 offsetMin, Vector2 offsetMax,
                           engine::Color color = {1, 1, 1, 1}) {
        auto* image = Element(parent, offsetMin, offsetMax)->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }

    // Each call fills a new list, so results taken before and after a change can be compared side
    // by side.
    std::vector<UiQuad> Collect() {
        std::vector<UiQuad> quads;
        ui.Collect(scene, {540, 960}, quads);
        return quads;
    }

    engine::Scene scene;
    GameObject* canvas;
    // Must stay above ui, which is built from it: members are initialised in the order they are
    // declared.
    backends::TextCache text;
    backends::UiRenderer ui{text};
};

TEST_F(UiRendererTest, ImagesBecomePixelRectsInHierarchyOrder) {
    auto* back = Picture(canvas, {100, 200}, {300, 600}, {1, 0, 0, 1});
    back->cornerRadius = 40;
    Picture(&back->GetGameObject(), {0, 0}, {10, 10}, {0, 1, 0, 1});
    // An inactive object gives no quad, so of the four pictures made here three are expected.
    Picture(canvas, {0, 0}, {50, 50}, {0, 0, 1, 1})->GetGameObject().SetActive(false);
    GameObject* second = scene.CreateObject("Overlay");
    second->AddComponent<engine::Canvas>();
    Picture(second, {0, 0}, {20, 20}, {1, 1, 0, 1});
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].x, 50);
    EXPECT_FLOAT_EQ(quads[0].y, 100);
    EXPECT_FLOAT_EQ(quads[0].width, 100);
    EXPECT_FLOAT_EQ(quads[0].height, 200);
    // Corner radii scale like lengths: 40 units are 20 pixels.
    EXPECT_FLOAT_EQ(quads[0].radius, 20);
    EXPECT_EQ(quads[0].color[0], 1);
    EXPECT_EQ(quads[1].color[1], 1);  // child over its parent
    EXPECT_EQ(quads[2].color[0], 1);  // the later canvas on top
    EXPECT_EQ(quads[2].color[1], 1);
}

TEST_F(UiRendererTest, GroupOpacityMultipliesDownTheTree) {
    GameObject* panel = Element(canvas, {0, 0}, {500, 500});
    panel->AddComponent<engine::UiGroup>()->alpha = 0.5f;
    GameObject* inner = Element(panel, {0, 0}, {100, 100});
    inner->AddComponent<engine::UiGroup>()->alpha = 0.5f;
    // Both groups above it apply along with its own alpha: 0.5 * 0.5 * 0.8 = 0.2. The picture
    // placed directly in the panel gets 0.5 alone.
    Picture(inner, {0, 0}, {10, 10}, {1, 1, 1, 0.8f});
    Picture(panel, {0, 0}, {10, 10});
    GameObject* hidden = Element(canvas, {0, 0}, {10, 10});
    hidden->AddComponent<engine::UiGroup>()->alpha = 0;
    Picture(hidden, {0, 0}, {10, 10});
    auto quads = Collect();
    // The picture under the group with alpha 0 is left out of the list, not added as an invisible
    // quad.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].color[3], 0.2f);
    EXPECT_FLOAT_EQ(quads[1].color[3], 0.5f);
}

TEST_F(UiRendererTest, IconsFitASquareAndUnknownSpritesStayShapes) {
    // This is 200 x 100 pixels, so the icon takes the shorter side, 100, and is centred: x = (200
    // - 100) / 2 = 50.
    auto* gear = Picture(canvas, {0, 0}, {400, 200});
    gear->sprite = "gear";
    auto* crossed = Picture(canvas, {0, 0}, {100, 100});
    crossed->sprite = "music_off";
    Picture(canvas, {0, 0}, {100, 100})->sprite = "no-such-picture";
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].kind, UiQuadKind::Icon);
    EXPECT_FLOAT_EQ(quads[0].width, 100);
    EXPECT_FLOAT_EQ(quads[0].height, 100);
    EXPECT_FLOAT_EQ(quads[0].x, 50);
    EXPECT_EQ(quads[0].iconSlot, backends::IconSlot(backends::Icon::Gear, false));
    // The "music_off" sprite shares the Music icon and differs in the flag passed to IconSlot.
    EXPECT_EQ(quads[1].iconSlot, backends::IconSlot(backends::Icon::Music, true));
    EXPECT_EQ(quads[2].kind, UiQuadKind::Shape);
}

TEST_F(UiRendererTest, PressedButtonsShrinkAndDarkenWithTheirContent) {
    auto* image = Picture(canvas, {0, 0}, {400, 200}, {1, 1, 1, 1});
    auto* button = image->GetGameObject().AddComponent<engine::Button>();
    // The icon sits on a child object, so the pressed look has to reach down the tree, not just
    // the button's own image.
    Picture(&image->GetGameObject(), {0, 0}, {400, 200}, {1, 1, 1, 1})->sprite = "play";
    auto idle = Collect();
    // The pressed look shows in the very next Collect, with no time step in between; the idle list
    // must therefore be taken first.
    button->Click();
    auto pressed = Collect();
    ASSERT_EQ(idle.size(), 3u);  // shadow, button, icon
    ASSERT_EQ(pressed.size(), 3u);
    EXPECT_GT(idle[0].softness, 0);
    // Quad 0 is the shadow and is left out of the comparison. Shrinking must happen about the
    // centre, so the middle of each quad stays put while its width drops.
    for (int i : {1, 2}) {
        EXPECT_LT(pressed[i].width, idle[i].width);
        EXPECT_LT(pressed[i].color[0], idle[i].color[0]);
        EXPECT_NEAR(pressed[i].x + pressed[i].width / 2, idle[i].x + idle[i].width / 2, 1e-3f);
    }
}

TEST_F(UiRendererTest, LabelsAreCentredVerticallyAndAligned) {
    GameObject* row = Element(canvas, {100, 100}, {1000, 300});
    auto* label = row->AddComponent<engine::Label>();
    label->text = "Уровень 12";
    label->fontSize = 60;
    label->color = {0, 0, 1, 1};
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 1u) << "no font found";
    // Refers into quads, which later Collect calls leave alone, so the last check can still
    // compare against this first layout.
    const UiQuad& centred = quads[0];
    EXPECT_EQ(centred.kind, UiQuadKind::Text);
    ASSERT_NE(centred.text, nullptr);
    // About 30 px type: taller than the em, well short of the 100 px row.
    EXPECT_GT(centred.height, 28);
    EXPECT_LT(centred.height, 60);
    EXPECT_NEAR(centred.y + centred.height / 2, 100, 0.6f);
    // The row runs from 100 to 1000 units, or 50 to 500 pixels: its middle is 275, and the same
    // edges return in the left and right checks below.
    EXPECT_NEAR(centred.x + centred.width / 2, 275, 0.6f);
    EXPECT_EQ(centred.color[2], 1);

    label->align = engine::TextAlign::Left;
    EXPECT_NEAR(Collect()[0].x, 50, 0.6f);
    label->align = engine::TextAlign::Right;
    auto right = Collect()[0];
    EXPECT_NEAR(right.x + right.width, 500, 0.6f);

    // Too long for the row: wrapped onto more lines, no wider than the row.
    label->text = "A long line of text that will not fit on one line of this row at all";
    auto wrapped = Collect()[0];
    EXPECT_LE(wrapped.width, 450);
    EXPECT_GT(wrapped.height, centred.height * 1.5f);
}

TEST(CoveringQuad, OnlyAnOpaqueSquarePanelOverTheWholeViewHidesWhatIsBelow) {
    // Sets the rectangle alone. The cases rely on a default UiQuad being an opaque shape with
    // square corners and hard edges.
    auto panel = [](float x, float y, float w, float h) {
        UiQuad q;
        q.x = x;
        q.y = y;
        q.width = w;
        q.height = h;
        return q;
    };
    UiQuad full = panel(0, 0, 540, 960);
    // This copy and the three after it each spoil one property of the full panel, so a failing
    // case points at one condition.
    UiQuad see = full;
    see.color[3] = 0.95f;
    UiQuad rounded = full;
    rounded.radius = 40;
    UiQuad blurred = full;
    blurred.softness = 4;
    UiQuad text = full;
    text.kind = UiQuadKind::Text;
    UiQuad button = panel(100, 100, 300, 80);
    struct Case {
        const char* what;
        std::vector<UiQuad> quads;
        // Index of the last quad that covers the view, or nullopt if none does. With panels at 0
        // and 2 the answer is 2, as the second hides the first too.
        std::optional<std::size_t> cover;
    };
    // Edges may pass the view but not fall short: -10 + 600 = 590 reaches beyond 540, while a
    // panel starting at x = 1 leaves the first column open.
    const Case cases[] = {
        {"no quads", {}, std::nullopt},
        {"a button only", {button}, std::nullopt},
        {"a panel over everything", {button, full, button}, 1},
        {"the later of two panels", {full, button, full, button}, 2},
        {"a larger panel", {button, panel(-10, -10, 600, 1000)}, 1},
        {"see-through", {button, see}, std::nullopt},
        {"rounded corners", {button, rounded}, std::nullopt},
        {"a soft edge", {button, blurred}, std::nullopt},
        {"not a shape", {button, text}, std::nullopt},
        {"short of the top", {button, panel(0, 0, 540, 959)}, std::nullopt},
        {"short of the left", {button, panel(1, 0, 540, 960)}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backends::CoveringQuad(c.quads, 540, 960), c.cover) << c.what;
    }
}

TEST(TextCache, SameTextIsRenderedOnceAndUnusedTextIsDropped) {
    backends::TextCache cache;
    backends::TextImage* a = cache.Get("Level 12", 32, false, 1000, engine::TextAlign::Center);
    ASSERT_NE(a, nullptr) << "no font found";
    // The fourth argument changes from 1000 to 900 and the same image still comes back, so that
    // number by itself must not make a new entry.
    EXPECT_EQ(cache.Get("Level 12", 32, false, 900, engine::TextAlign::Center), a);
    backends::TextImage* bold = cache.Get("Level 12", 32, true, 1000, engine::TextAlign::Center);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold, a);
    EXPECT_GT(bold->width, a->width);
    EXPECT_EQ(cache.Get("", 32, false, 1000, engine::TextAlign::Center), nullptr);
    // Runs kKeepFrames + 1 frames, enough for the plain text, not asked for again, to be dropped.
    // The pointer a must not be used after this.
    for (std::uint64_t i = 0; i <= backends::TextCache::kKeepFrames; ++i) {
        cache.Get("Level 12", 32, true, 1000, engine::TextAlign::Center);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.EntryCount(), 1u);  // only the bold one, still in use
}

}  // namespace
