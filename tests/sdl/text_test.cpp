#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "backends/gles/DrawList.h"
#include "backends/sdl/TextCache.h"
#include "engine/core/Scene.h"
#include "engine/render/FrameBuilder.h"
#include "engine/ui/StandInText.h"
#include "engine/ui/Ui.h"
#include "support/UiCanvas.h"

namespace {

using backends::UiQuad;
using backends::UiQuadKind;
using engine::GameObject;

engine::TextRun TextOf(std::string text, bool bold) {
    engine::TextRun run;
    run.text = std::move(text);
    run.pixelSize = 32;
    run.bold = bold;
    return run;
}

// Labels laid out by the engine and placed by their rendered text: the canvas is 1080 x 1920
// units on a 540 x 960 screen, half a pixel per unit.
class TextPlacementTest : public ::testing::Test, protected support::UiCanvas {
protected:
    std::vector<UiQuad> Collect() {
        std::vector<UiQuad> quads;
        backends::BuildUiQuads(frames.Build(scene, {540, 960}, text), text, quads);
        return quads;
    }

    backends::TextCache text;
    engine::FrameBuilder frames;
};

TEST_F(TextPlacementTest, LabelsAreCentredVerticallyAndAligned) {
    GameObject* row = Element(canvas, {100, 100}, {1000, 300});
    auto* label = row->AddComponent<engine::Label>();
    label->text = "Уровень 12";
    label->fontSize = 60;
    label->color = {0, 0, 1, 1};
    auto quads = Collect();
    ASSERT_EQ(quads.size(), 1u) << "no font found";
    const UiQuad& centred = quads[0];
    EXPECT_EQ(centred.kind, UiQuadKind::Text);
    ASSERT_NE(centred.text, nullptr);
    // About 30 px type: taller than the em, well short of the 100 px row.
    EXPECT_GT(centred.height, 28);
    EXPECT_LT(centred.height, 60);
    EXPECT_NEAR(centred.y + centred.height / 2, 100, 0.6f);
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

TEST(TextCache, SameTextIsRenderedOnceAndUnusedTextIsDropped) {
    backends::TextCache cache;
    backends::TextImage* a = cache.Get(TextOf("Level 12", false));
    ASSERT_NE(a, nullptr) << "no font found";
    EXPECT_EQ(cache.Get(TextOf("Level 12", false)), a);
    backends::TextImage* bold = cache.Get(TextOf("Level 12", true));
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold, a);
    EXPECT_GT(bold->width, a->width);
    EXPECT_EQ(cache.Get(TextOf("", false)), nullptr);
    for (std::uint64_t i = 0; i <= backends::TextCache::kKeepFrames; ++i) {
        cache.Get(TextOf("Level 12", true));
        cache.EndFrame();
    }
    EXPECT_EQ(cache.EntryCount(), 1u);  // only the bold one, still in use
}

// Every text the content can show, in both languages.
void CollectTexts(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (value.is_string() && (key == "text" || key == "rus" || key == "eng"))
                out.push_back(value.get<std::string>());
            CollectTexts(value, out);
        }
    } else if (node.is_array()) {
        for (const auto& value : node) CollectTexts(value, out);
    }
}

// Layouts checked without a window use the stand-in's metrics: they hold in the window only if
// the stand-in never measures the content's texts narrower or shorter than the real font does.
TEST(StandInText, MeasuresNoSmallerThanTheWindowsFont) {
    backends::TextCache font;
    if (font.LineWidth("Level", 20, false) <= 0) GTEST_SKIP() << "no font found";
    std::ifstream file(std::string(ROLLPAINT_ASSET_DIR) + "/scene.json");
    std::vector<std::string> texts{"0123456789"};
    CollectTexts(nlohmann::json::parse(file), texts);
    ASSERT_GT(texts.size(), 50u);
    engine::StandInText standIn;
    for (int size : {12, 20, 33, 45}) {
        for (bool bold : {false, true}) {
            EXPECT_GE(standIn.LineHeight(size, bold), font.LineHeight(size, bold)) << size;
            for (const std::string& text : texts) {
                EXPECT_GE(standIn.LineWidth(text, size, bold), font.LineWidth(text, size, bold))
                    << text << " at " << size << (bold ? " px bold" : " px");
            }
        }
    }
}

}  // namespace
