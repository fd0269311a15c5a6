/*
 * Tests the pieces of the GLES renderer that work on plain data, without creating a GL context.
 * Each piece is called directly with small inputs, and its result is held against a rule worked
 * out here, such as winding against normals, or a pixel-by-pixel distance against the rectangles
 * left to draw. The pieces that keep state between calls, for depth ranges, packing and skin
 * layers, are taken through a sequence in which each call's answer depends on the ones before it.
 * The program cache also goes through real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/gles/DepthSlices.h"
#include "backends/gles/Meshes.h"
#include "backends/gles/ProgramCache.h"
#include "backends/gles/Shaders.h"
#include "backends/gles/ShelfPacker.h"
#include "backends/gles/SkinLayers.h"
#include "backends/gles/TextImage.h"
#include "backends/gles/UiCover.h"
#include "support/ScopedTempDir.h"

namespace {

using backends::MeshData;

// Every index names a vertex, and every triangle's winding agrees with its vertices' normals:
// counter-clockwise from outside in a right-handed frame.
void ExpectWellFormed(const MeshData& mesh, const char* name) {
    SCOPED_TRACE(name);
    // A failed ASSERT leaves this helper only; the calling test goes on to the next mesh.
    ASSERT_EQ(mesh.vertices.size() % backends::kVertexFloats, 0u);
    std::size_t count = mesh.vertices.size() / backends::kVertexFloats;
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    // Reads float k of vertex v. Floats 0 to 2 are used as the position and 3 to 5 as the normal.
    auto at = [&](std::size_t v, int k) { return mesh.vertices[v * backends::kVertexFloats + k]; };
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        std::size_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        ASSERT_LT(std::max({a, b, c}), count);
        float e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = at(b, k) - at(a, k);
            e2[k] = at(c, k) - at(a, k);
        }
        // The cross product of the two edges. For a = (0,0,0), b = (1,0,0), c = (0,1,0) it is
        // (0,0,1), pointing at a viewer who sees the corners run counter-clockwise.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
        // Only the sign matters, so neither vector is brought to unit length, and the first
        // corner's normal speaks for the triangle.
        float dot = n[0] * at(a, 3) + n[1] * at(a, 4) + n[2] * at(a, 5);
        float area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle squeezed to nothing has no direction to compare, so it is passed over.
        if (area > 1e-6f) {
            EXPECT_GT(dot, 0) << "triangle " << t / 3;
        }
    }
}

TEST(Meshes, AreWellFormedAndSized) {
    MeshData box = backends::BoxMesh(true), tube = backends::BoxMesh(false);
    MeshData tile = backends::TileMesh(), sphere = backends::SphereMesh();
    ExpectWellFormed(box, "box");
    ExpectWellFormed(tube, "tube");
    ExpectWellFormed(tile, "tile");
    ExpectWellFormed(sphere, "sphere");
    // Six faces of two triangles with three indices each make 36; the four sides alone make 24.
    EXPECT_EQ(box.indices.size(), 36u);
    EXPECT_EQ(tube.indices.size(), 24u);  // no top or bottom
    EXPECT_EQ(tile.indices.size(), 6u);
    for (std::size_t v = 0; v < sphere.vertices.size(); v += backends::kVertexFloats) {
        float x = sphere.vertices[v], y = sphere.vertices[v + 1], z = sphere.vertices[v + 2];
        // The radius is 0.5, so the sphere is one unit across, and the tolerance leaves room for
        // float rounding.
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 0.5f, 1e-5f);
    }
}

TEST(ShaderSource, BuildsInTheChoicesItIsGiven) {
    // A choice given as -1 is left undefined: this source has no MODE line, while the two below
    // fix theirs.
    std::string general = backends::ShaderSource(false, -1, -1);
    std::string walls = backends::ShaderSource(true, backends::kWalls, -1);
    std::string glyphs = backends::ShaderSource(true, backends::kUi, 1);
    // rfind from position 0 can match only at the very start, which is where GLSL ES wants its
    // version line.
    for (const std::string* source : {&general, &walls, &glyphs})
        EXPECT_EQ(source->rfind("#version 300 es\n", 0), 0u);
    EXPECT_EQ(general.find("#define MODE"), std::string::npos);
    EXPECT_NE(walls.find("#define MODE 0\n"), std::string::npos);
    EXPECT_NE(glyphs.find("#define SHAPE_KIND 1\n"), std::string::npos);
    EXPECT_NE(walls.find("precision highp float"), std::string::npos);
    EXPECT_EQ(general.find("precision highp float"), std::string::npos);
}

// Successive frames use slices of the depth range from far to near, so old depth values lie behind
// the new frame and one clear serves kSlices frames.
TEST(DepthSlices, EachFrameDrawsNearerThanAllSinceTheLastClear) {
    using backends::DepthSlices;
    DepthSlices slices(true);
    float nearestSinceClear = 0;
    int clears = 0;
    // Three full rounds, so that the step from the last slice back to a clear is crossed twice.
    const int frames = 3 * DepthSlices::kSlices;
    for (int frame = 0; frame < frames; ++frame) {
        DepthSlices::Range r = slices.Next(0, 540, 960);
        SCOPED_TRACE(frame);
        EXPECT_LT(r.nearest, r.farthest);
        EXPECT_GE(r.nearest, 0.0f);
        EXPECT_EQ(r.clear, frame % DepthSlices::kSlices == 0);
        if (r.clear) {
            ++clears;
            EXPECT_EQ(r.farthest, 1.0f);  // the clear value
        } else {
            // Depth left by earlier frames is at least their nearest: behind all of this one.
            EXPECT_LE(r.farthest, nearestSinceClear);
        }
        nearestSinceClear = r.nearest;
    }
    EXPECT_EQ(clears, 3);

    // With slicing off, every frame clears and has the whole depth range to itself.
    DepthSlices gpu(false);
    for (int frame = 0; frame < 3; ++frame) {
        DepthSlices::Range r = gpu.Next(0, 540, 960);
        EXPECT_TRUE(r.clear && r.nearest == 0.0f && r.farthest == 1.0f);
    }
}

TEST(DepthSlices, AnotherTargetOrSizeOrAForgottenOneClears) {
    using backends::DepthSlices;
    struct Case {
        const char* what;
        unsigned target;
        int width, height;
        bool forget, clears;
    } const cases[] = {
        {"same", 0, 540, 960, false, false},       {"other target", 3, 540, 960, false, true},
        {"other width", 0, 541, 960, false, true}, {"other height", 0, 540, 961, false, true},
        {"forgotten", 0, 540, 960, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DepthSlices slices(true);
        // The first call settles the target and size, and would clear in any case. Only the second
        // is judged, and it differs from the first in at most one respect; "same" shows that a
        // clear is not simply asked for each time.
        slices.Next(0, 540, 960);
        if (c.forget) slices.Forget();
        EXPECT_EQ(slices.Next(c.target, c.width, c.height).clear, c.clears);
    }
}

// Fields not set here keep the defaults of UiQuad, which the tests below count on to be a filled
// shape with a sharp edge.
backends::UiQuad Shape(float x, float y, float w, float h, float radius, float alpha = 1) {
    backends::UiQuad q;
    q.x = x;
    q.y = y;
    q.width = w;
    q.height = h;
    q.radius = radius;
    q.color = {0.2f, 0.6f, 0.4f, alpha};
    return q;
}

// The shape program's signed distance to a rounded rectangle's outline, in pixels.
float Distance(const backends::UiQuad& q, float px, float py) {
    float hx = q.width / 2, hy = q.height / 2;
    // The radius cannot exceed half the shorter side: a 300 by 85 shape with radius 45 gets 42.5,
    // so its ends are half circles.
    float r = std::min({q.radius, hx, hy});
    // Measures from the centre of the nearest corner's circle. In the middle of that same shape qx
    // is -107.5 and qy is 0, so the result is -42.5, meaning 42.5 pixels inside the outline.
    float qx = std::fabs(px - (q.x + hx)) - hx + r, qy = std::fabs(py - (q.y + hy)) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           r;
}

TEST(UiCover, LeavesOutOnlyWhatALaterOpaqueShapeSurelyCovers) {
    // A drop shadow and the button drawn over it, a little higher.
    std::vector<backends::UiQuad> quads = {Shape(120, 120, 300, 85, 45),
                                           Shape(120, 125, 300, 85, 45)};
    // Blurred and faint, the first quad becomes the shadow; the second stays opaque and is drawn
    // after it.
    quads[0].softness = 7.65f;
    quads[0].color[3] = 0.16f;
    std::vector<backends::PixelRect> parts;
    backends::VisibleParts(quads, 0, parts);
    // One rectangle could be the whole area with nothing left out, so more than one is wanted
    // before the pixels are examined.
    ASSERT_GT(parts.size(), 1u);
    backends::PixelRect area = backends::ShapeArea(quads[0]);
    int shown = 0, hidden = 0;
    // Walks over pixel centres, hence the half added to the whole number.
    for (float py = std::floor(area[1]) + 0.5f; py < area[1] + area[3]; ++py) {
        for (float px = std::floor(area[0]) + 0.5f; px < area[0] + area[2]; ++px) {
            // If the area starts at a fraction such as 10.7, the first centre is 10.5, outside it,
            // and does not count.
            if (px < area[0] || py < area[1]) continue;
            int in = 0;
            // Counts the parts that hold this centre. The far edges are left out of the test, so a
            // centre on an edge shared by two parts counts once. An overlap would blend the
            // translucent shadow twice.
            for (const auto& p : parts)
                in += px >= p[0] && px < p[0] + p[2] && py >= p[1] && py < p[1] + p[3];
            ASSERT_LE(in, 1) << px << "," << py;  // parts never overlap
            if (in) {
                ++shown;
            } else {
                ++hidden;
                // Left out only where the button's coverage is 1 whatever the ramp's width.
                ASSERT_LE(Distance(quads[1], px, py), -1.5f) << px << "," << py;
            }
        }
    }
    EXPECT_GT(hidden, shown);  // most of the shadow lies under the button
    // The last shape has nothing drawn after it.
    parts.clear();
    backends::VisibleParts(quads, 1, parts);
    EXPECT_EQ(parts, std::vector<backends::PixelRect>{backends::ShapeArea(quads[1])});
}

TEST(UiCover, KeepsAllOfAShapeNothingOpaqueIsDrawnOver) {
    struct Case {
        const char* what;
        backends::UiQuad over;
    };
    // All four begin as the same opaque shape, which would cover the quad beneath. The copies are
    // taken before softness is set, so each ends up with one difference of its own.
    backends::UiQuad soft = Shape(0, 0, 200, 100, 10), ring = soft, text = soft, icon = soft;
    soft.softness = 4;
    ring.outline = 2;
    text.kind = backends::UiQuadKind::Text;
    icon.kind = backends::UiQuadKind::Icon;
    const Case cases[] = {{"translucent", Shape(0, 0, 200, 100, 10, 0.95f)},
                          {"blurred", soft},
                          {"an outline", ring},
                          {"text", text},
                          {"an icon", icon},
                          {"elsewhere", Shape(300, 0, 200, 100, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lower quad spans 10 to 110 by 10 to 60, well within the 200 by 100 shape above it,
        // so it is the changed property, or in the last case the position, that keeps it whole.
        std::vector<backends::UiQuad> quads = {Shape(10, 10, 100, 50, 5), c.over};
        std::vector<backends::PixelRect> parts;
        backends::VisibleParts(quads, 0, parts);
        EXPECT_EQ(parts, std::vector<backends::PixelRect>{backends::ShapeArea(quads[0])});
    }
}

TEST(ShelfPacker, FillsShelvesOfLikeHeightsAndRefusesWhatDoesNotFit) {
    backends::ShelfPacker packer;
    packer.Reset(100, 60, 10);
    // The first two take 80 of the 100 pixels of width, so the third, 40 wide, has to start a
    // second shelf at 10 + 20 = 30.
    auto a = packer.Place(40, 20), b = packer.Place(40, 18), c = packer.Place(40, 20);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 10);  // the first shelf stands on the floor
    EXPECT_EQ(b->x, 40);  // a little lower fits the same shelf
    EXPECT_EQ(b->y, 10);
    EXPECT_EQ(c->x, 0);  // that shelf is full: a new one above
    EXPECT_EQ(c->y, 30);
    auto small = packer.Place(10, 5);  // too low for either shelf without waste
    ASSERT_TRUE(small);
    EXPECT_EQ(small->y, 50);
    EXPECT_FALSE(packer.Place(101, 1));  // wider than the rectangle
    // The third shelf is only 5 high, and a new one would start at 55 and end at 61, past the top
    // at 60.
    EXPECT_FALSE(packer.Place(10, 6));   // above its top, though narrower than it is wide
    // Reset forgets the earlier shelves, and with the floor at 0 the next place is at the very
    // bottom.
    packer.Reset(100, 100, 0);
    auto again = packer.Place(10, 50);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->y, 0);
}

TEST(SkinLayers, KeepsSkinsInUseTakesTheIdlestLayerAndGrowsWhenAllAreInUse) {
    backends::SkinLayers layers(2);
    layers.BeginFrame();
    auto a = layers.Acquire("a");
    auto b = layers.Acquire("b");
    // A fresh layer has just been given to the skin, so it does not hold that skin's picture yet.
    EXPECT_TRUE(a.fresh && b.fresh);
    EXPECT_NE(a.layer, b.layer);
    auto aAgain = layers.Acquire("a");
    EXPECT_FALSE(aAgain.fresh);
    EXPECT_EQ(aAgain.layer, a.layer);
    // Both layers are in use this frame: a third skin doubles the array.
    auto c = layers.Acquire("c");
    EXPECT_EQ(layers.Layers(), 4);
    // Growing leaves "a" and "b" where they were; "c" gets the first new layer and layer 3 stays
    // empty.
    EXPECT_EQ(c.layer, 2);
    EXPECT_EQ(layers.NameOf(a.layer), "a");

    // A new frame lifts the hold on the layers. Only those acquired again from here on are in use.
    layers.BeginFrame();
    layers.Acquire("c");
    layers.Acquire("a");
    // "b" and the empty layer are free; the empty one has been idle longest.
    auto d = layers.Acquire("d");
    EXPECT_EQ(d.layer, 3);
    auto e = layers.Acquire("e");
    // "d" has been acquired in this frame, which leaves the layer of "b", last used in the frame
    // before, as the only one free.
    EXPECT_EQ(e.layer, b.layer);
    EXPECT_TRUE(e.fresh);
    // With a free layer to be had for both, the array must not grow again.
    EXPECT_EQ(layers.Layers(), 4);
}

class ProgramCacheTest : public testing::Test {
protected:
    // Declared before the path below, which is built from it.
    support::ScopedTempDir temp{"rollpaint-program-cache"};
    // Not there yet: the cache makes its folder.
    const std::filesystem::path dir = temp.Path() / "programs";
};

TEST_F(ProgramCacheTest, KeepsBinariesUnderKeysOfDriverAndSources) {
    using backends::ProgramCache;
    EXPECT_NE(ProgramCache::Key("gpu|1", "v", "f"), ProgramCache::Key("gpu|2", "v", "f"));
    // Both pairs join up to the same text "vf", so the key must also depend on where one source
    // ends and the next begins.
    EXPECT_NE(ProgramCache::Key("d", "vf", ""), ProgramCache::Key("d", "v", "f"));
    EXPECT_EQ(ProgramCache::Key("d", "v", "f"), ProgramCache::Key("d", "v", "f"));

    ProgramCache cache(dir);
    // GL hands out a format with each program binary and wants it back when the binary is loaded,
    // so the two are kept together.
    ProgramCache::Binary binary{0x8741, {'a', 'b', 'c'}};
    // Loading before anything is saved, with the folder still missing, gives an empty result
    // rather than an error.
    EXPECT_FALSE(cache.Load(7));
    cache.Save(7, binary);
    auto loaded = cache.Load(7);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->format, binary.format);
    EXPECT_EQ(loaded->bytes, binary.bytes);
    EXPECT_FALSE(cache.Load(8));

    // An empty path turns the cache off: saving is ignored and loading finds nothing.
    ProgramCache none{{}};
    EXPECT_FALSE(none.Enabled());
    none.Save(7, binary);
    EXPECT_FALSE(none.Load(7));
}

TEST_F(ProgramCacheTest, RefusesFilesThatAreNoCachedProgram) {
    using backends::ProgramCache;
    // The program is a single byte, so taking the last byte off below leaves a header with no
    // program after it, which must be refused.
    std::vector<char> good = ProgramCache::Encode({5, {'x'}});
    ASSERT_TRUE(ProgramCache::Decode(good));
    std::vector<char> wrongMagic = good;
    wrongMagic[0] = 'X';
    std::vector<char> headerOnly(good.begin(), good.end() - 1);
    for (const std::vector<char>& bad : {wrongMagic, headerOnly, std::vector<char>{}})
        EXPECT_FALSE(ProgramCache::Decode(bad));
}

// The box drawn of a text: its inked pixels and a pixel around them, never past the image.
TEST(InkBox, HoldsTheCoveredPixelsAndAPixelAroundThemInsideTheImage) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> inked;
        std::array<int, 4> box;
    };
    // A box is its first column and row, then its width and height. Pixels (2,1) and (6,4) span
    // columns 2 to 6 and rows 1 to 4; one more on each side gives 1 to 7 and 0 to 5, hence {1, 0,
    // 7, 6}. In the last case there is no room to grow, so the box is the image.
    const Case cases[] = {
        {"nothing inked", {}, {0, 0, 0, 0}},
        {"one pixel inside", {{4, 2}}, {3, 1, 3, 3}},
        {"two pixels apart", {{2, 1}, {6, 4}}, {1, 0, 7, 6}},
        {"the far corners", {{0, 0}, {9, 5}}, {0, 0, 10, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backends::TextImage text;
        text.width = 10;
        text.height = 6;
        text.coverage.assign(60, 0);
        // Coverage is stored row by row, 10 to a row. The faint value 7 shows that any ink counts,
        // not just solid pixels.
        for (auto [x, y] : c.inked) text.coverage[static_cast<std::size_t>(y * 10 + x)] = 7;
        EXPECT_EQ(backends::InkBox(text), c.box);
    }
}

}  // namespace
