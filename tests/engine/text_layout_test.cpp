/*
 * Checks how text is broken into lines and shrunk to fit a box, and how finished layouts are kept.
 * Both tests pass in a fake measurer whose sizes can be worked out by hand. The first compares
 * whole layouts with a table; the second watches the measurer's call counter to tell a kept layout
 * from a new one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/TextLayout.h"

namespace {

// Every character half the pixel size wide, lines one pixel size apart: layouts easy to work out.
class HalfEmText final : public engine::TextMeasurer {
public:
    // Counts bytes, not characters, so the sums hold only for ASCII text.
    float LineWidth(std::string_view line, int pixelSize, bool) override {
        ++measured;
        return static_cast<float>(line.size()) * static_cast<float>(pixelSize) * 0.5f;
    }
    float LineHeight(int pixelSize, bool) override { return static_cast<float>(pixelSize); }

    int measured = 0;
};

TEST(TextLayout, BreaksBetweenWordsAndShrinksToFitDownToAFloor) {
    struct Case {
        const char* what;
        const char* text;
        int size;
        float width, height;
        const char* lines;
        int laidOutSize;
        bool fits;
    };
    // At size 10 a character is 5 wide, so a width of 40 holds "one two" (35) but not "three" as
    // well. "Notifications" in 100 ends at size 15 (97.5), as 16 needs 104. At the floor of 12 it
    // still needs 78, more than 50, hence fits is false.
    const Case cases[] = {
        {"fits as asked", "Play", 20, 100, 30, "Play", 20, true},
        {"fills lines with whole words", "one two  three", 10, 40, 30, "one two\nthree", 10, true},
        {"keeps the layout's own breaks", "a\nb", 10, 100, 30, "a\nb", 10, true},
        {"balances its lines rather than leave a word alone", "aaaa bbbb cccc dd", 10, 80, 30,
         "aaaa bbbb\ncccc dd", 10, true},
        {"keeps a separator with the word before it", "aaaa - bb", 10, 30, 30, "aaaa -\nbb", 10,
         true},
        {"a word too wide shrinks", "Notifications", 20, 100, 30, "Notifications", 15, true},
        {"a box one line high shrinks before it wraps", "one two", 20, 60, 20, "one two", 17, true},
        {"at the floor it wraps and never cuts a word", "Notifications again", 20, 50, 100,
         "Notifications\nagain", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HalfEmText measurer;
        engine::TextBlock block =
            engine::LayOutText(measurer, c.text, c.size, false, c.width, c.height);
        EXPECT_EQ(block.text, c.lines);
        EXPECT_EQ(block.pixelSize, c.laidOutSize);
        EXPECT_EQ(block.fits, c.fits);
        int lines = 1 + static_cast<int>(std::count(block.text.begin(), block.text.end(), '\n'));
        EXPECT_FLOAT_EQ(block.height, static_cast<float>(lines * c.laidOutSize));
        // A block that does not fit may stick out of its box, so the limits hold only here.
        if (c.fits) {
            EXPECT_LE(block.width, c.width);
            EXPECT_LE(block.height, c.height);
        }
    }
}

TEST(TextLayout, KeptLayoutsAreMeasuredOnceAndForgottenWhenUnused) {
    HalfEmText measurer;
    engine::TextLayouts layouts;
    const engine::TextBlock& first = layouts.Get(measurer, "one two three", 10, false, 40, 30);
    int measured = measurer.measured;
    // The same address and an unchanged counter show that the stored block was handed back.
    EXPECT_EQ(&layouts.Get(measurer, "one two three", 10, false, 40, 30), &first);
    EXPECT_EQ(measurer.measured, measured);
    // A different box is a different layout.
    EXPECT_EQ(layouts.Get(measurer, "one two three", 10, false, 80, 30).text, "one two three");
    // After two sweeps with no Get between them the layout is measured afresh, so first must not
    // be read from here on.
    layouts.Sweep();
    layouts.Sweep();
    layouts.Get(measurer, "one two three", 10, false, 40, 30);
    EXPECT_GT(measurer.measured, measured);
}

}  // namespace
