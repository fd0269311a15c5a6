/*
 * Checks the pictures that the GLES backend makes in code: skins described by a short text, and
 * icons defined by a signed distance. The skin tests turn a name into a recipe or into pixels, and
 * then look at the set of colours that came out. The icon tests turn a name into a sprite, sample
 * IconDistance, which is negative inside the shape, and hold the bytes written by RasterIcon
 * against that same function. Nothing here touches a GL context or a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "backends/gles/Textures.h"

namespace {

using backends::Icon;
using backends::IconSprite;
using backends::Pixels;
using backends::SkinPattern;

TEST(SkinRecipe, ParsesPatternAndColoursAndRejectsAnythingElse) {
    // A recipe is a pattern name and two colours of six hex digits, parted by colons. Digits may
    // be in either case.
    auto stripes = backends::ParseSkin("stripes:#FF6B6B:#ffffff");
    ASSERT_TRUE(stripes);
    EXPECT_EQ(stripes->pattern, SkinPattern::Stripes);
    EXPECT_NEAR(stripes->base.r, 1, 1e-6f);
    EXPECT_NEAR(stripes->base.g, 0x6B / 255.0f, 1e-6f);
    EXPECT_NEAR(stripes->accent.b, 1, 1e-6f);
    for (const char* name :
         {"plain:#000000:#000000", "dots:#010203:#FFFFFF", "checker:#000000:#FFFFFF",
          "swirl:#123456:#654321", "star:#FFD93D:#FFFFFF"}) {
        EXPECT_TRUE(backends::ParseSkin(name)) << name;
    }
    // Each name breaks the form in one place: missing fields, an unknown pattern, no hash sign,
    // five digits, a letter that is no hex digit, a field too many, or a capital in the pattern.
    for (const char* name :
         {"", "stripes", "stripes:#FF6B6B", "zigzag:#FF6B6B:#FFFFFF", "stripes:FF6B6B:#FFFFFF",
          "stripes:#FF6B6:#FFFFFF", "stripes:#GG6B6B:#FFFFFF", "stripes:#FF6B6B:#FFFFFF:x",
          "Stripes:#FF6B6B:#FFFFFF"}) {
        EXPECT_FALSE(backends::ParseSkin(name)) << name;
    }
}

// Gathers the distinct colours of an image as 0xRRGGBB, leaving alpha out, so that they compare
// directly with hex constants.
std::set<std::uint32_t> Colours(const Pixels& p) {
    std::set<std::uint32_t> colours;
    // The i + 3 keeps the loop from reading past the end if the last texel is incomplete.
    for (std::size_t i = 0; i + 3 < p.data.size(); i += 4) {
        colours.insert(p.data[i] << 16 | p.data[i + 1] << 8 | p.data[i + 2]);
    }
    return colours;
}

TEST(SkinTexture, PatternsUseBothColoursAndBadNamesAreWhite) {
    for (const char* name :
         {"stripes:#FF0000:#0000FF", "dots:#FF0000:#0000FF", "checker:#FF0000:#0000FF",
          "swirl:#FF0000:#0000FF", "star:#FF0000:#0000FF"}) {
        Pixels skin = backends::MakeSkin(name, 64, 32);
        ASSERT_EQ(skin.data.size(), 64u * 32u * 4u) << name;
        auto colours = Colours(skin);
        EXPECT_TRUE(colours.count(0xFF0000)) << name;
        EXPECT_TRUE(colours.count(0x0000FF)) << name;
        // Edges are blended, not stepped: some texels mix the two.
        EXPECT_GT(colours.size(), 2u) << name;
    }
    // The plain pattern uses the base colour alone, so the white accent must not turn up.
    EXPECT_EQ(Colours(backends::MakeSkin("plain:#336699:#FFFFFF", 32, 16)),
              std::set<std::uint32_t>{0x336699});
    // A name that does not parse still gives a usable picture, all white, instead of failing.
    for (const char* bad : {"", "nonsense", "stripes:#12:#34"}) {
        EXPECT_EQ(Colours(backends::MakeSkin(bad, 32, 16)), std::set<std::uint32_t>{0xFFFFFF})
            << bad;
    }
}

TEST(SkinTexture, HalfSizeAveragesDownToOneTexel) {
    // Four texels of four bytes: black, white, red and green, all opaque. Red comes to 510 / 4 =
    // 127.5, which rounds up.
    Pixels p{2, 2, 4, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}};
    Pixels half = backends::HalfSize(p);
    ASSERT_EQ(half.width, 1);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.data[0], 128);  // (0 + 255 + 255 + 0) / 4, rounded
    EXPECT_EQ(half.data[1], 128);
    EXPECT_EQ(half.data[3], 255);
    // A side that is already 1 stays 1 rather than dropping to 0, so long thin images can still be
    // halved.
    Pixels wide = backends::HalfSize(Pixels{4, 1, 4, std::vector<std::uint8_t>(16, 10)});
    EXPECT_EQ(wide.width, 2);
    EXPECT_EQ(wide.height, 1);
}

TEST(Icons, EveryNameDrawsASolidShapeInsideItsSquare) {
    const char* names[] = {"gear", "close", "play",   "skip", "sound", "music", "bell",
                           "link", "star",  "shield", "exit", "check", "circle"};
    // Collects the icons reached, to check that the names together cover as many as there are.
    std::set<int> seen;
    for (const char* name : names) {
        auto sprite = engine::FindIcon(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_FALSE(sprite->crossed);
        seen.insert(static_cast<int>(sprite->icon));
        int inside = 0, total = 0;
        // Samples the square from -1 to 1 in steps of 0.05, about 40 each way, and counts the
        // points inside the shape.
        for (float y = -1; y <= 1; y += 0.05f) {
            for (float x = -1; x <= 1; x += 0.05f) {
                inside += backends::IconDistance(*sprite, {x, y}) < 0;
                ++total;
            }
        }
        // Recognisable shapes: neither a speck nor a filled square, and nothing at the corners.
        EXPECT_GT(inside, total / 20) << name;
        EXPECT_LT(inside, total * 3 / 4) << name;
        EXPECT_GT(backends::IconDistance(*sprite, {-0.99f, 0.99f}), 0) << name;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(backends::kIconCount));
    EXPECT_FALSE(engine::FindIcon("rocket"));
    EXPECT_FALSE(engine::FindIcon(""));
    // The suffix alone has no icon name before it.
    EXPECT_FALSE(engine::FindIcon("_off"));
}

TEST(Icons, OffVariantsAreCrossedOut) {
    // The mark "off" may follow an underscore, a hyphen or a colon.
    for (const char* name : {"sound_off", "music-off", "bell:off"}) {
        auto sprite = engine::FindIcon(name);
        ASSERT_TRUE(sprite) << name;
        EXPECT_TRUE(sprite->crossed) << name;
    }
    IconSprite plain{Icon::Circle, false}, crossed{Icon::Circle, true};
    // The slash runs corner to corner with a gap cut on either side of it, and shows past the
    // picture's own edge.
    engine::Vector2 beside{0.41f, -0.19f};
    // The slash runs along y = -x, and this point lies about 0.16 from it: within the plain
    // circle, but in the gap of the crossed one.
    EXPECT_LT(backends::IconDistance(plain, beside), 0);
    EXPECT_GT(backends::IconDistance(crossed, beside), 0);
    EXPECT_LT(backends::IconDistance(crossed, {0, 0}), 0);
    // About 1.06 from the centre, this point is outside the circle yet on the slash.
    EXPECT_GT(backends::IconDistance(plain, {0.75f, -0.75f}), 0);
    EXPECT_LT(backends::IconDistance(crossed, {0.75f, -0.75f}), 0);
}

TEST(Icons, RasterisedFieldIsHalfWayOnTheOutline) {
    constexpr int kSize = 64;
    std::vector<std::uint8_t> cell(kSize * kSize), crossed(cell.size());
    backends::RasterIcon(Icon::Circle, kSize, cell.data(), crossed.data(), kSize);
    EXPECT_EQ(cell[kSize / 2 * kSize + kSize / 2], 255);  // deep inside
    EXPECT_EQ(cell[0], 0);                                // far outside
    // Along the middle row the value crosses 128 once on each side.
    int crossings = 0;
    for (int x = 1; x < kSize; ++x) {
        // Index of the first texel in the middle row.
        int row = kSize / 2 * kSize;
        // Adds 1 whenever two neighbours lie on different sides of 128: once going in and once
        // coming out.
        crossings += (cell[row + x - 1] < 128) != (cell[row + x] < 128);
    }
    EXPECT_EQ(crossings, 2);
}

// Squares far from the outline are filled without evaluating the field; every texel of both
// versions must still match the field at its centre, for every icon, at the game's cell size and
// at one that is no multiple of the squares (partial squares along two edges), inside a wider
// atlas row.
TEST(Icons, RasterisedCellsMatchTheFieldAtEveryTexel) {
    for (int size : {96, 70}) {
        // Three more columns than the cell needs. They keep their filler, so a write past the
        // cell's edge is noticed.
        const int stride = size + 3;
        // Texels to one unit of the icon's square. Taking the field's range off first leaves a
        // margin around the shape for the ramp.
        const float half = (static_cast<float>(size) - backends::kIconFieldRange) * 0.5f;
        auto at = [&](int t) {
            // Maps the centre of texel t to the icon's square. For size 70, texels 34 and 35 lie
            // half a texel on either side of 0.
            return (static_cast<float>(t) + 0.5f - static_cast<float>(size) * 0.5f) / half;
        };
        for (int i = 0; i < backends::kIconCount; ++i) {
            auto icon = static_cast<Icon>(i);
            std::vector<std::uint8_t> plain(static_cast<std::size_t>(size) * stride, 7);
            std::vector<std::uint8_t> crossed = plain;
            backends::RasterIcon(icon, size, plain.data(), crossed.data(), stride);
            for (bool cross : {false, true}) {
                const std::vector<std::uint8_t>& cell = cross ? crossed : plain;
                // Mismatches are counted and checked once, so a broken icon gives one message
                // instead of thousands.
                int wrong = 0;
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < stride; ++x) {
                        int expected = 7;
                        if (x < size) {
                            float texels =
                                backends::IconDistance({icon, cross}, {at(x), at(y)}) * half;
                            // The value is 0.5 on the outline and reaches 1 or 0 half the range
                            // inside or outside. On the outline itself 127.5 rounds to 128.
                            float v =
                                std::clamp(0.5f - texels / backends::kIconFieldRange, 0.0f, 1.0f);
                            expected = static_cast<int>(std::lround(v * 255));
                        }
                        wrong += cell[static_cast<std::size_t>(y) * stride + x] != expected;
                    }
                }
                EXPECT_EQ(wrong, 0)
                    << "icon " << i << (cross ? " crossed" : "") << " at size " << size;
            }
        }
    }
}

}  // namespace
