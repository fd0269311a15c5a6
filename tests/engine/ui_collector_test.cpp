/*
 * Builds canvases in a scene, collects them into a flat list of UiItem and checks its pixel
 * rectangles, colours, kinds and order. The list runs from back to front, so the tests find their
 * items by index. Button tests collect once at rest and again after input, then compare the two
 * lists item by item. The last test needs no scene: it hands made-up lists to CoveringItem.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/UiCollector.h"
#include "engine/ui/StandInText.h"
#include "engine/ui/Ui.h"
#include "support/UiCanvas.h"

namespace {

using engine::GameObject;
using engine::UiItem;
using engine::UiItemKind;
using engine::Vector2;

// The canvas is 1080 x 1920 units on a 540 x 960 screen: half a pixel per unit.
class UiCollectorTest : public ::testing::Test, protected support::UiCanvas {
protected:
    // The offsets are in canvas units, twice the pixel values the tests expect back. The image is
    // returned so that a test can add a sprite, an outline or a child.
    engine::Image* Picture(GameObject* parent, Vector2 offsetMin, Vector2 offsetMax,
                           engine::Color color = {1, 1, 1, 1}) {
        auto* image = Element(parent, offsetMin, offsetMax)->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }

    // The list is new on each call, but the collector and measurer are shared by all the calls in
    // a test.
    std::vector<UiItem> Collect() {
        std::vector<UiItem> items;
        ui.Collect(scene, {540, 960}, measurer, items);
        return items;
    }

    engine::StandInText measurer;
    engine::UiCollector ui;
};

TEST_F(UiCollectorTest, ImagesBecomePixelRectsInHierarchyOrder) {
    auto* back = Picture(canvas, {100, 200}, {300, 600}, {1, 0, 0, 1});
    back->cornerRadius = 40;
    Picture(&back->GetGameObject(), {0, 0}, {10, 10}, {0, 1, 0, 1});
    // Inactive, so it must add nothing: three items are expected from four pictures.
    Picture(canvas, {0, 0}, {50, 50}, {0, 0, 1, 1})->GetGameObject().SetActive(false);
    GameObject* second = scene.CreateObject("Overlay");
    second->AddComponent<engine::Canvas>();
    Picture(second, {0, 0}, {20, 20}, {1, 1, 0, 1});
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 3u);
    // Units halve into pixels: 100..300 by 200..600 becomes a rectangle at (50, 100) sized 100 x
    // 200, and the corner radius goes from 40 to 20.
    EXPECT_FLOAT_EQ(quads[0].rect.x, 50);
    EXPECT_FLOAT_EQ(quads[0].rect.y, 100);
    EXPECT_FLOAT_EQ(quads[0].rect.width, 100);
    EXPECT_FLOAT_EQ(quads[0].rect.height, 200);
    EXPECT_FLOAT_EQ(quads[0].radius, 20);
    EXPECT_EQ(quads[0].color[0], 1);
    EXPECT_EQ(quads[1].color[1], 1);  // child over its parent
    EXPECT_EQ(quads[2].color[0], 1);  // the later canvas on top
    EXPECT_EQ(quads[2].color[1], 1);
}

TEST_F(UiCollectorTest, GroupOpacityMultipliesDownTheTree) {
    GameObject* panel = Element(canvas, {0, 0}, {500, 500});
    panel->AddComponent<engine::UiGroup>()->alpha = 0.5f;
    GameObject* inner = Element(panel, {0, 0}, {100, 100});
    inner->AddComponent<engine::UiGroup>()->alpha = 0.5f;
    Picture(inner, {0, 0}, {10, 10}, {1, 1, 1, 0.8f});
    Picture(panel, {0, 0}, {10, 10});
    GameObject* hidden = Element(canvas, {0, 0}, {10, 10});
    // A group at zero leaves its content out of the list altogether rather than adding see-through
    // items.
    hidden->AddComponent<engine::UiGroup>()->alpha = 0;
    Picture(hidden, {0, 0}, {10, 10});
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 2u);
    // The picture's own 0.8 times both groups: 0.8 * 0.5 * 0.5 = 0.2. The second picture hangs
    // from the outer group only and gets 0.5.
    EXPECT_FLOAT_EQ(quads[0].color[3], 0.2f);
    EXPECT_FLOAT_EQ(quads[1].color[3], 0.5f);
}

TEST_F(UiCollectorTest, IconsFitASquareAndUnknownSpritesStayShapes) {
    auto* gear = Picture(canvas, {0, 0}, {400, 200});
    gear->sprite = "gear";
    auto* crossed = Picture(canvas, {0, 0}, {100, 100});
    crossed->sprite = "music_off";
    Picture(canvas, {0, 0}, {100, 100})->sprite = "no-such-picture";
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].kind, UiItemKind::Icon);
    // The element is 200 x 100 pixels. The icon takes the largest square, 100 on a side, centred
    // in the width: (200 - 100) / 2 = 50.
    EXPECT_FLOAT_EQ(quads[0].rect.width, 100);
    EXPECT_FLOAT_EQ(quads[0].rect.height, 100);
    EXPECT_FLOAT_EQ(quads[0].rect.x, 50);
    EXPECT_EQ(quads[0].icon.icon, engine::Icon::Gear);
    EXPECT_FALSE(quads[0].icon.crossed);
    // The name "music_off" has no picture of its own here: it gives the music icon with the
    // crossed flag set.
    EXPECT_EQ(quads[1].icon.icon, engine::Icon::Music);
    EXPECT_TRUE(quads[1].icon.crossed);
    EXPECT_EQ(quads[2].kind, UiItemKind::Shape);
}

TEST_F(UiCollectorTest, PressedButtonsShrinkAndDarkenWithTheirContent) {
    auto* image = Picture(canvas, {0, 0}, {400, 200}, {1, 1, 1, 1});
    auto* button = image->GetGameObject().AddComponent<engine::Button>();
    Picture(&image->GetGameObject(), {0, 0}, {400, 200}, {1, 1, 1, 1})->sprite = "play";
    // Must be collected before the click, as it is the measure for everything below.
    auto idle = Collect();
    button->Click();
    auto pressed = Collect();
    ASSERT_EQ(idle.size(), 3u);  // shadow, button, icon
    ASSERT_EQ(pressed.size(), 3u);
    EXPECT_GT(idle[0].softness, 0);
    // Covers the button and the icon on it; the shadow at index 0 is left out. Equal centres show
    // that the shrinking is about the button's middle, not its corner.
    for (int i : {1, 2}) {
        EXPECT_LT(pressed[i].rect.width, idle[i].rect.width);
        EXPECT_LT(pressed[i].color[0], idle[i].color[0]);
        EXPECT_NEAR(pressed[i].rect.x + pressed[i].rect.width / 2,
                    idle[i].rect.x + idle[i].rect.width / 2, 1e-3f);
    }
}

// The mouse over a button lightens it and what is on it, at its size; a press held on it shrinks
// it as a click does. A ring keeps only its edge, in pixels.
TEST_F(UiCollectorTest, HoveredButtonsLightenHeldOnesShrinkAndRingsKeepTheirEdge) {
    // Mid grey leaves room to get lighter; a white button could not show it.
    auto* image = Picture(canvas, {0, 0}, {400, 200}, {0.5f, 0.5f, 0.5f, 1});
    image->GetGameObject().AddComponent<engine::Button>();
    // Reaches 10 units past the button on every side and so lies over the pointer's position too;
    // with raycastTarget off it is not itself a target for the pointer.
    auto* ring = Picture(&image->GetGameObject(), {-10, -10}, {410, 210}, {0, 0, 1, 1});
    ring->outline = 8;
    ring->raycastTarget = false;
    auto idle = Collect();
    engine::EventSystem events;
    // Pointer positions are in pixels: (100, 50) is the middle of the 200 x 100 pixel button.
    // UpdateLooks comes after the pointer call and before collecting, so that the list shows the
    // new state.
    events.PointerHover({100, 50});
    events.UpdateLooks({540, 960});
    auto hovered = Collect();
    ASSERT_EQ(idle.size(), 3u);  // shadow, button, ring
    ASSERT_EQ(hovered.size(), 3u);
    EXPECT_GT(hovered[1].color[0], idle[1].color[0]);
    EXPECT_LT(hovered[1].color[0], 1);
    EXPECT_FLOAT_EQ(hovered[1].rect.width, idle[1].rect.width);
    // Eight units become four pixels; zero marks a filled shape.
    EXPECT_FLOAT_EQ(idle[2].outline, 4);
    EXPECT_FLOAT_EQ(idle[1].outline, 0);

    events.PointerDown({100, 50}, {540, 960});
    events.UpdateLooks({540, 960});
    auto held = Collect();
    EXPECT_LT(held[1].rect.width, idle[1].rect.width);
    EXPECT_LT(held[1].color[0], idle[1].color[0]);
}

TEST_F(UiCollectorTest, LabelsBecomeTextRunsInTheirRectangles) {
    GameObject* row = Element(canvas, {100, 100}, {1000, 300});
    // The scale reaches the run by itself: the font size goes from 60 units to 30 pixels whatever
    // the scale, while the rectangle goes from 450 to 900 pixels.
    row->GetTransform().localScale = {2, 2, 1};
    auto* label = row->AddComponent<engine::Label>();
    label->text = "Уровень 12";
    label->fontSize = 60;
    label->bold = true;
    label->align = engine::TextAlign::Right;
    label->color = {0, 0, 1, 1};
    auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    const UiItem& text = items[0];
    EXPECT_EQ(text.kind, UiItemKind::Text);
    EXPECT_EQ(text.text.text, "Уровень 12");
    EXPECT_EQ(text.text.pixelSize, 30);
    EXPECT_TRUE(text.text.bold);
    EXPECT_EQ(text.text.align, engine::TextAlign::Right);
    // Laid out at its unscaled size: a scale stretches the run rather than re-laying it.
    EXPECT_FLOAT_EQ(text.text.scale, 2);
    // Expected sizes come from the same measurer the collector was given, so the test does not
    // depend on particular letter widths.
    EXPECT_FLOAT_EQ(text.text.width, measurer.LineWidth("Уровень 12", 30, true));
    EXPECT_FLOAT_EQ(text.text.height, measurer.LineHeight(30, true));
    EXPECT_FLOAT_EQ(text.rect.width, 900);
    EXPECT_EQ(text.color[2], 1);
    // A fully transparent label adds no item at all.
    label->color.a = 0;
    EXPECT_TRUE(Collect().empty());
}

TEST(CoveringItem, OnlyAnOpaqueSquarePanelOverTheWholeViewHidesWhatIsBelow) {
    // Sets only the rectangle; the other fields keep their defaults, which must describe an
    // opaque, sharp, square shape for the positive cases to hold.
    auto panel = [](float x, float y, float w, float h) {
        UiItem q;
        q.rect = {x, y, w, h};
        return q;
    };
    UiItem full = panel(0, 0, 540, 960);
    // This and the next three variants each change one field of the full panel, so a failing case
    // points to a single condition.
    UiItem see = full;
    see.color[3] = 0.95f;
    UiItem rounded = full;
    rounded.radius = 40;
    UiItem blurred = full;
    blurred.softness = 4;
    UiItem text = full;
    text.kind = UiItemKind::Text;
    UiItem button = panel(100, 100, 300, 80);
    struct Case {
        const char* what;
        std::vector<UiItem> quads;
        std::optional<std::size_t> cover;
    };
    // The expected value is the index of the last covering item, as everything before it is
    // hidden: with panels at 0 and 2 the answer is 2. A panel may reach past the view, but one
    // that misses a single row or column of pixels covers nothing.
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
        EXPECT_EQ(engine::CoveringItem(c.quads, {540, 960}), c.cover) << c.what;
    }
}

}  // namespace
