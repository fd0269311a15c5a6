/*
 * Computes the icon cells and the ball skins as bytes in memory, from formulas. For icons, Shape
 * builds a signed distance from small primitives, where min joins shapes and max with a negated
 * one cuts; CrossOut adds the slash, RasterIcon turns distances into bytes, and DrawIconCells
 * lines the cells up by IconSlot. For skins, ParseSkin reads a name into a recipe and MakeSkin
 * evaluates SkinField at each texel's point on the sphere. The shield's corners and the dot
 * centres are tables built on first use and kept.
 */
#include "backends/gles/Textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <string>

namespace backends {
namespace {

using engine::Color;
using engine::Vector2;

constexpr float kPi = std::numbers::pi_v<float>;

struct V2 {
    float x, y;
    V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
    V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
    V2 operator*(float s) const { return {x * s, y * s}; }
};
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Length(V2 a) { return std::sqrt(Dot(a, a)); }
V2 Abs(V2 a) { return {std::fabs(a.x), std::fabs(a.y)}; }
V2 Rotate(V2 p, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// --- Signed distance primitives (negative inside). ---

float Circle(V2 p, V2 c, float r) { return Length(p - c) - r; }

// half reaches to the outer edge, rounding included, so r may not exceed its smaller part. With
// half (0.5, 0.5), r = 0.1 and p at (1, 0) from the centre, q is (0.6, -0.4) and the result 0.6 -
// 0.1 = 0.5. Inside, the larger part of q gives the depth.
float RoundBox(V2 p, V2 center, V2 half, float r) {
    V2 q = Abs(p - center) - half + V2{r, r};
    V2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Segment(V2 p, V2 a, V2 b, float r) {
    V2 pa = p - a, ba = b - a;
    // h is how far along the segment the nearest point lies, held to the ends, which makes them
    // round. a and b must differ, or this divides by zero.
    float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Length(pa - ba * h) - r;
}

float Polyline(V2 p, std::initializer_list<V2> points, float r) {
    // Fewer than two points leave this value, which counts as far outside.
    float d = 1e9f;
    const V2* prev = nullptr;
    for (const V2& point : points) {
        if (prev) d = std::min(d, Segment(p, *prev, point, r));
        prev = &point;
    }
    return d;
}

// Corners are viewed, never copied: this runs for every texel of an icon.
float Polygon(V2 p, std::span<const V2> v) {
    // Distances are compared squared, with one root at the end. There must be at least one corner,
    // and neighbouring corners must differ, since an edge of no length divides by zero below.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i and starts at the last corner, which covers the closing edge.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V2 e = v[j] - v[i];
        V2 w = p - v[i];
        V2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        // The sign flips for an edge that spans p's height and passes on one side of p; an odd
        // number of flips means inside, whichever way the corners run. Having >= at one end and <
        // at the other keeps a corner exactly at p's height from counting twice where the outline
        // passes through it.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Polygon(V2 p, std::initializer_list<V2> corners) {
    return Polygon(p, std::span(corners.begin(), corners.size()));
}

float Star5(V2 p, float r, float innerRatio) {
    const V2 k1{0.809016994f, -0.587785252f};
    const V2 k2{-k1.x, k1.y};
    // The folds map the star's ten mirrored half-arms onto one, so a single edge is left to
    // measure. The upper tip lies at (0, r).
    p.x = std::fabs(p.x);
    p = p - k1 * (2.0f * std::max(Dot(k1, p), 0.0f));
    p = p - k2 * (2.0f * std::max(Dot(k2, p), 0.0f));
    p.x = std::fabs(p.x);
    p.y -= r;
    // ba runs from the tip towards the neighbouring notch and reaches it at h = r. innerRatio is
    // the notch's radius over the tip's: r = 0.9 with 0.5 puts the notch at 0.45.
    V2 ba = V2{-k1.y, k1.x} * innerRatio - V2{0, 1};
    float h = std::clamp(Dot(p, ba) / Dot(ba, ba), 0.0f, r);
    float side = p.y * ba.x - p.x * ba.y;
    return Length(p - ba * h) * (side > 0 ? 1.0f : -1.0f);
}

// A ring segment opening towards +x with a half-aperture of `aperture` radians.
float Arc(V2 p, V2 center, float aperture, float radius, float thickness) {
    V2 q = p - center;
    q = {std::fabs(q.y), q.x};
    V2 sc{std::sin(aperture), std::cos(aperture)};
    // Farther than the aperture from +x the nearest point is the arc's end, which rounds it off;
    // within it, the ring itself. thickness is half the stroke's width.
    float d = (sc.y * q.x > sc.x * q.y) ? Length(q - sc * radius) : std::fabs(Length(q) - radius);
    return d - thickness;
}

// Leaves a out, as ShieldOutline has already added it; repeating it would give Polygon an edge of
// no length.
void Bezier(std::vector<V2>& out, V2 a, V2 control, V2 b, int steps) {
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float u = 1 - t;
        out.push_back(a * (u * u) + control * (2 * u * t) + b * (t * t));
    }
}

const std::vector<V2>& ShieldOutline() {
    static const std::vector<V2> outline = [] {
        // Three corners, two curves of 10 points and a last corner make 24, and Polygon closes the
        // outline back to (0, 0.86). Each curve has to begin at the point added last.
        std::vector<V2> v{{0.0f, 0.86f}, {0.7f, 0.62f}, {0.7f, 0.12f}};
        Bezier(v, {0.7f, 0.12f}, {0.62f, -0.52f}, {0.0f, -0.9f}, 10);
        Bezier(v, {0.0f, -0.9f}, {-0.62f, -0.52f}, {-0.7f, 0.12f}, 10);
        v.push_back({-0.7f, 0.62f});
        return v;
    }();
    return outline;
}

float Gear(V2 p) {
    constexpr int kTeeth = 8;
    constexpr float kSector = 2 * kPi / kTeeth;
    float angle = std::atan2(p.y, p.x) + kSector * 0.5f;
    // Folds the angle into one sector around +x, so one tooth serves for eight: 50 degrees becomes
    // 50 + 22.5 = 72.5, less a sector of 45 is 27.5, less 22.5 is 5.
    angle = angle - kSector * std::floor(angle / kSector) - kSector * 0.5f;
    float radius = Length(p);
    V2 q{radius * std::cos(angle), radius * std::sin(angle)};
    float tooth = RoundBox(q, {0.74f, 0}, {0.17f, 0.135f}, 0.05f);
    float body = Circle(p, {0, 0}, 0.62f);
    // The tooth starts at x = 0.74 - 0.17 = 0.57, inside the body's 0.62, so no gap shows between
    // them. The last term cuts the hole.
    return std::max(std::min(body, tooth), -Circle(p, {0, 0}, 0.25f));
}

float Music(V2 p) {
    auto head = [&p](V2 c) {
        V2 q = Rotate(p - c, 0.35f);
        constexpr float rx = 0.23f, ry = 0.165f;
        // Not the true distance to an ellipse, but scaling by the smaller radius keeps it from
        // changing faster than p moves, which RasterIcon's skipping relies on.
        return (Length({q.x / rx, q.y / ry}) - 1) * ry;
    };
    float d = std::min(head({-0.42f, -0.52f}), head({0.44f, -0.36f}));
    d = std::min(d, RoundBox(p, {-0.235f, 0.02f}, {0.055f, 0.54f}, 0.02f));
    d = std::min(d, RoundBox(p, {0.625f, 0.18f}, {0.055f, 0.54f}, 0.02f));
    d = std::min(d, Polygon(p, {{-0.29f, 0.56f}, {0.68f, 0.72f}, {0.68f, 0.46f}, {-0.29f, 0.3f}}));
    return d;
}

float Bell(V2 p) {
    float d = Circle(p, {0, 0.16f}, 0.45f);
    d = std::min(d,
                 Polygon(p, {{-0.45f, 0.16f}, {0.45f, 0.16f}, {0.64f, -0.42f}, {-0.64f, -0.42f}}));
    d = std::min(d, RoundBox(p, {0, -0.45f}, {0.74f, 0.1f}, 0.07f));
    d = std::min(d, Circle(p, {0, -0.7f}, 0.15f));
    return std::min(d, Circle(p, {0, 0.68f}, 0.11f));
}

float Link(V2 p) {
    V2 q = Rotate(p, -kPi / 4);
    // The absolute value turns the filled capsule into a line along its outline, 0.09 to either
    // side. This capsule ends at x = 0.1 and the other starts at -0.1, so the links overlap.
    float a = std::fabs(RoundBox(q, {-0.33f, 0}, {0.43f, 0.24f}, 0.24f)) - 0.09f;
    float b = std::fabs(RoundBox(q, {0.33f, 0}, {0.43f, 0.24f}, 0.24f)) - 0.09f;
    return std::min(a, b);
}

float Shape(Icon icon, V2 p) {
    switch (icon) {
    case Icon::Gear: return Gear(p);
    case Icon::Close:
        return std::min(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f),
                        Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
    // Taking a constant off a distance moves the outline out by that much and rounds its corners.
    case Icon::Play: return Polygon(p, {{-0.4f, 0.62f}, {0.68f, 0}, {-0.4f, -0.62f}}) - 0.07f;
    case Icon::Skip: {
        float a = Polygon(p, {{-0.84f, 0.52f}, {-0.12f, 0}, {-0.84f, -0.52f}});
        float b = Polygon(p, {{-0.12f, 0.52f}, {0.6f, 0}, {-0.12f, -0.52f}});
        float bar = RoundBox(p, {0.74f, 0}, {0.075f, 0.54f}, 0.03f);
        return std::min(std::min(a, b) - 0.05f, bar);
    }
    case Icon::Sound: {
        float d = RoundBox(p, {-0.6f, 0}, {0.17f, 0.24f}, 0.05f);
        d = std::min(
            d, Polygon(p, {{-0.5f, 0.24f}, {-0.08f, 0.62f}, {-0.08f, -0.62f}, {-0.5f, -0.24f}}) -
                   0.03f);
        d = std::min(d, Arc(p, {-0.1f, 0}, 0.75f, 0.38f, 0.075f));
        return std::min(d, Arc(p, {-0.1f, 0}, 0.8f, 0.68f, 0.075f));
    }
    case Icon::Music: return Music(p);
    case Icon::Bell: return Bell(p);
    case Icon::Link: return Link(p);
    case Icon::Star: return Star5(p - V2{0, -0.06f}, 0.9f, 0.5f) - 0.04f;
    case Icon::Shield: return Polygon(p, ShieldOutline());
    case Icon::Exit: {
        float door =
            Polyline(p, {{0.15f, 0.72f}, {-0.7f, 0.72f}, {-0.7f, -0.72f}, {0.15f, -0.72f}}, 0.09f);
        float arrow = std::min(Segment(p, {-0.22f, 0}, {0.78f, 0}, 0.09f),
                               Polyline(p, {{0.45f, 0.34f}, {0.8f, 0}, {0.45f, -0.34f}}, 0.09f));
        return std::min(door, arrow);
    }
    case Icon::Check:
        return Polyline(p, {{-0.62f, 0.02f}, {-0.18f, -0.42f}, {0.66f, 0.46f}}, 0.13f);
    case Icon::Circle: return Circle(p, {0, 0}, 0.86f);
    }
    // A value with no case counts as outside everywhere.
    return 1;
}

// Cuts a gap along the slash so it reads on top of the picture.
float CrossOut(float d, V2 p) {
    // The gap reaches 0.2 to either side and the slash 0.085, so a band of 0.115 stays clear along
    // both its edges.
    float gap = Segment(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.2f);
    float slash = Segment(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.085f);
    return std::min(std::max(d, -gap), slash);
}

// --- Skins ---

std::optional<Color> ParseHexColor(std::string_view text) {
    // This exact length keeps the indices below in range; a short form or an alpha pair gives
    // nullopt.
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::array<int, 3> channel{};
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = text[static_cast<std::size_t>(1 + i * 2 + k)];
            int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        channel[static_cast<std::size_t>(i)] = value;
    }
    return Color{channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, 1};
}

struct P3 {
    float x, y, z;
};
float Dot3(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

const std::array<P3, 12>& DotCenters() {
    // Icosahedron corners with one at each pole, so a dot sits on top of the ball.
    static const std::array<P3, 12> centers = [] {
        std::array<P3, 12> c{};
        c[0] = {0, 1, 0};
        c[1] = {0, -1, 0};
        // With two corners at the poles, the other ten form two rings at about 26.6 degrees north
        // and south, the lower turned by half a step, 36 degrees.
        float lat = std::atan(0.5f);
        for (int i = 0; i < 5; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / 5;
            float b = a + kPi / 5;
            c[static_cast<std::size_t>(2 + i)] = {std::cos(lat) * std::cos(a), std::sin(lat),
                                                  std::cos(lat) * std::sin(a)};
            c[static_cast<std::size_t>(7 + i)] = {std::cos(lat) * std::cos(b), -std::sin(lat),
                                                  std::cos(lat) * std::sin(b)};
        }
        return c;
    }();
    return centers;
}

// Positive where the accent colour goes, negative for the base colour; roughly a distance.
float SkinField(SkinPattern pattern, P3 p) {
    switch (pattern) {
    case SkinPattern::Plain: return -1;
    case SkinPattern::Stripes: {
        // Five bands across the ball; the second and fourth take the accent.
        float s = (p.x + 1) * 2.5f;
        float band = std::floor(s);
        // At p.x = -0.5, s is 1.25: band 1, which takes the accent, and min(0.25, 0.75) / 2.5 =
        // 0.1 from its edge along x.
        float edge = std::min(s - band, band + 1 - s) / 2.5f;
        bool accent = static_cast<int>(band) % 2 == 1;
        return accent ? edge : -edge;
    }
    case SkinPattern::Dots: {
        float best = -2;
        for (const P3& c : DotCenters()) best = std::max(best, Dot3(p, c));
        // The nearest centre has the largest dot product, whose acos is the angle to it, so a dot
        // has a radius of 0.36 radians. The clamp keeps rounding from taking acos out of its
        // range.
        return 0.36f - std::acos(std::clamp(best, -1.0f, 1.0f));
    }
    case SkinPattern::Checker: {
        // A 4 x 4 board on each face of the enclosing cube, alternating across the edges.
        float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
        float m = std::max({ax, ay, az});
        int dominant = ay >= ax && ay >= az ? 1 : (ax >= az ? 0 : 2);
        float q[3] = {p.x / m, p.y / m, p.z / m};
        float edge = 1;
        int parity = 0;
        for (int k = 0; k < 3; ++k) {
            // Maps -1..1 to 0..4, so floor gives squares 0 to 3; the clamp keeps q = 1 from
            // opening a fifth. The face's own axis adds 0 or 3 to the parity, so two faces that
            // meet agree on the colour at their shared edge.
            float s = (std::clamp(q[k], -0.9999f, 0.9999f) + 1) * 2;
            float f = std::floor(s);
            parity += static_cast<int>(f);
            // Only lines inside a face count; across a cube edge the colour carries on.
            float inner = std::min({std::fabs(s - 1), std::fabs(s - 2), std::fabs(s - 3)});
            // The face's own axis has a fixed value and no lines to measure. Halving undoes the *
            // 2 of the mapping.
            if (k != dominant) edge = std::min(edge, inner * 0.5f);
        }
        return parity % 2 == 0 ? edge : -edge;
    }
    case SkinPattern::Swirl: {
        float theta = std::atan2(p.z, p.x);
        float fromTop = std::acos(std::clamp(p.y, -1.0f, 1.0f));
        // Multiplying theta by a whole number hides the jump of atan2 from pi to -pi, as the
        // sine's argument moves by 6 pi. The 3 gives three arms, which the second term winds
        // around the ball on the way down.
        return std::sin(3 * theta + 5 * fromTop) * 0.12f;
    }
    case SkinPattern::Star: {
        // One star on each face of the enclosing cube, pointing along the face's "up".
        float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
        V2 q;
        if (ay >= ax && ay >= az) {
            // Dividing by the largest part projects the point onto the cube's face, within -1..1;
            // (0, 1, 0) falls on the star's centre.
            q = {p.x / ay, (p.y > 0 ? p.z : -p.z) / ay};
        } else if (ax >= az) {
            q = {(p.x > 0 ? -p.z : p.z) / ax, p.y / ax};
        } else {
            q = {(p.z > 0 ? p.x : -p.x) / az, p.y / az};
        }
        // Star5 is negative inside while this field is positive for the accent, hence the minus.
        // The 0.5 all but cancels in MakeSkin, which divides the field by its own change.
        return -(Star5(q, 0.68f, 0.48f) - 0.03f) * 0.5f;
    }
    }
    return -1;
}

// Squares of a cell tried whole before being split in four, down to the smallest.
constexpr int kIconBlockMax = 32;
// Halving 32 gives 16, 8 and 4, so block sizes stay whole numbers down to this one.
constexpr int kIconBlockMin = 4;

std::uint8_t ToByte(float v) {
    // The clamp comes before the cast, as values outside 0..1 would not fit a byte; 0.5 gives
    // 127.5, which lround takes to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

std::optional<SkinRecipe> ParseSkin(std::string_view name) {
    // In "dots:#ffffff:#ff0000" the colons are at 4 and 12. A third colon would end up in the
    // accent's text, which then fails its length check.
    auto first = name.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = name.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view pattern = name.substr(0, first);
    auto base = ParseHexColor(name.substr(first + 1, second - first - 1));
    auto accent = ParseHexColor(name.substr(second + 1));
    if (!base || !accent) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, SkinPattern>, 6> kPatterns{{
        {"plain", SkinPattern::Plain},
        {"stripes", SkinPattern::Stripes},
        {"dots", SkinPattern::Dots},
        {"checker", SkinPattern::Checker},
        {"swirl", SkinPattern::Swirl},
        {"star", SkinPattern::Star},
    }};
    for (const auto& [word, value] : kPatterns) {
        if (word == pattern) return SkinRecipe{value, *base, *accent};
    }
    return std::nullopt;
}

Pixels MakeSkin(std::string_view name, int width, int height) {
    // A name that does not parse yields the default recipe rather than an error.
    SkinRecipe recipe = ParseSkin(name).value_or(SkinRecipe{});
    Pixels out{width, height, 4,
               std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // The field once per texel plus one extra row and column, for the antialiasing slope.
    std::vector<float> cosLon(static_cast<std::size_t>(width) + 1), sinLon(cosLon.size());
    for (int x = 0; x <= width; ++x) {
        // Texel centres, with longitude along the width as SphereMesh maps u. The extra column is
        // one full turn past column 0, so the slope at the seam is taken against the true
        // neighbour.
        float lon = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2 * kPi;
        cosLon[static_cast<std::size_t>(x)] = std::cos(lon);
        sinLon[static_cast<std::size_t>(x)] = std::sin(lon);
    }
    // One more than width, so f[1] and f[stride] below can be read at the last column and row too.
    const auto stride = static_cast<std::size_t>(width) + 1;
    std::vector<float> field(stride * (static_cast<std::size_t>(height) + 1), -1.0f);
    if (recipe.pattern != SkinPattern::Plain) {
        for (int y = 0; y <= height; ++y) {
            // Row 0 lies next to the south pole, matching v in SphereMesh.
            float lat = ((static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 0.5f) * kPi;
            float cosLat = std::cos(lat), sinLat = std::sin(lat);
            for (int x = 0; x <= width; ++x) {
                P3 p{cosLat * cosLon[static_cast<std::size_t>(x)], sinLat,
                     cosLat * sinLon[static_cast<std::size_t>(x)]};
                field[static_cast<std::size_t>(y) * stride + x] = SkinField(recipe.pattern, p);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* f = &field[static_cast<std::size_t>(y) * stride + x];
            // Antialias over one texel using the field's change to the neighbouring texels.
            float change = std::fabs(f[1] - f[0]) + std::fabs(f[stride] - f[0]) + 1e-6f;
            // On a border f[0] is 0 and t is 0.5; half the change to either side gives the pure
            // base or accent colour. The 1e-6 keeps the division defined where the field is level.
            float t = recipe.pattern == SkinPattern::Plain
                          ? 0.0f
                          : std::clamp(0.5f + f[0] / change, 0.0f, 1.0f);
            std::uint8_t* px = &out.data[(static_cast<std::size_t>(y) * width + x) * 4];
            px[0] = ToByte(recipe.base.r + (recipe.accent.r - recipe.base.r) * t);
            px[1] = ToByte(recipe.base.g + (recipe.accent.g - recipe.base.g) * t);
            px[2] = ToByte(recipe.base.b + (recipe.accent.b - recipe.base.b) * t);
            px[3] = 255;
        }
    }
    return out;
}

Pixels HalfSize(const Pixels& image) {
    // A side of 1 stays 1. An odd side loses its last row or column: 5 gives 2, made from 0 to 3.
    Pixels out{std::max(1, image.width / 2), std::max(1, image.height / 2), image.channels, {}};
    out.data.resize(static_cast<std::size_t>(out.width) * out.height * out.channels);
    const int channels = image.channels;
    for (int y = 0; y < out.height; ++y) {
        int y0 = std::min(y * 2, image.height - 1), y1 = std::min(y * 2 + 1, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            int x0 = std::min(x * 2, image.width - 1), x1 = std::min(x * 2 + 1, image.width - 1);
            for (int k = 0; k < channels; ++k) {
                auto at = [&](int px, int py) {
                    return image
                        .data[(static_cast<std::size_t>(py) * image.width + px) * channels + k];
                };
                int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to nearest: 1, 1, 2 and 2 sum to 6 and give 2, not 1.
                out.data[(static_cast<std::size_t>(y) * out.width + x) * channels + k] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

float IconDistance(IconSprite sprite, Vector2 point) {
    V2 p{point.x, point.y};
    float d = Shape(sprite.icon, p);
    return sprite.crossed ? CrossOut(d, p) : d;
}

// Writes size x size bytes to both plain and crossed, with rows stride bytes apart, so stride must
// be at least size.
void RasterIcon(Icon icon, int size, std::uint8_t* plain, std::uint8_t* crossed, int stride) {
    // The icon's [-1, 1] square fills the cell but for a margin the distance field needs.
    float margin = kIconFieldRange * 0.5f;
    // half is the number of texels to one icon unit, so size has to exceed kIconFieldRange for it
    // to be positive.
    float half = (static_cast<float>(size) - 2 * margin) * 0.5f;
    // A point of the cell (texel centres at x + 0.5) in icon space.
    auto at = [&](float x, float y) -> V2 {
        return {(x - static_cast<float>(size) * 0.5f) / half,
                (y - static_cast<float>(size) * 0.5f) / half};
    };
    // The outline becomes 0.5; half the field range inside reaches 255, and as far outside reaches
    // 0. Multiplying by half turns icon units into texels.
    auto byte = [&](float distance) { return ToByte(0.5f - distance * half / kIconFieldRange); };
    // Every shape's field changes by at most its distance moved (true distances, and mins and
    // maxes of them), so a square whose centre lies farther from the outline than the field's
    // half range plus the square's half diagonal saturates throughout, and most of a cell is
    // filled without evaluating it. A tenth of a texel of slack covers rounding. Squares may run
    // past the cell's edge; only their part inside is written. Both versions share each
    // evaluation of the picture.
    auto fill = [&](auto& self, int x0, int y0, int width) -> void {
        if (x0 >= size || y0 >= size) return;
        int x1 = std::min(x0 + width, size), y1 = std::min(y0 + width, size);
        float centre = static_cast<float>(width) * 0.5f;
        V2 p = at(static_cast<float>(x0) + centre, static_cast<float>(y0) + centre);
        float d = Shape(icon, p);
        // Summed in texels, then divided by half to compare with d in icon units. For a square of
        // 32 the half diagonal is 16 * 1.414, about 22.6.
        float reach = (margin + centre * std::numbers::sqrt2_v<float> + 0.1f) / half;
        float dCrossed = CrossOut(d, p);
        // Both versions have to be saturated, since the slash can cross a square that the picture
        // is far from.
        if (std::fabs(d) > reach && std::fabs(dCrossed) > reach) {
            for (int y = y0; y < y1; ++y) {
                auto row = static_cast<std::size_t>(y) * stride + x0;
                std::fill_n(&plain[row], x1 - x0, d > 0 ? 0 : 255);
                std::fill_n(&crossed[row], x1 - x0, dCrossed > 0 ? 0 : 255);
            }
        } else if (width > kIconBlockMin) {
            int w = width / 2;
            // k from 0 to 3 gives the quarters at (0, 0), (w, 0), (0, w) and (w, w).
            for (int k = 0; k < 4; ++k) self(self, x0 + (k % 2) * w, y0 + (k / 2) * w, w);
        } else {
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    V2 q = at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    float shape = Shape(icon, q);
                    auto texel = static_cast<std::size_t>(y) * stride + x;
                    plain[texel] = byte(shape);
                    crossed[texel] = byte(CrossOut(shape, q));
                }
            }
        }
    };
    for (int y = 0; y < size; y += kIconBlockMax) {
        for (int x = 0; x < size; x += kIconBlockMax) fill(fill, x, y, kIconBlockMax);
    }
}

// Plain icons take the even slots and crossed ones the odd: the icon of value 3 gets 6 and 7.
int IconSlot(Icon icon, bool crossed) { return static_cast<int>(icon) * 2 + (crossed ? 1 : 0); }

std::vector<std::uint8_t> DrawIconCells(int size) {
    auto cell = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // Cells follow one another without padding, in slot order: at size 64 a cell is 4096 bytes and
    // slot 7 starts at 28672. kIconSlots has to cover twice kIconCount.
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(kIconSlots) * cell);
    for (int i = 0; i < kIconCount; ++i) {
        auto icon = static_cast<Icon>(i);
        RasterIcon(icon, size, &cells[static_cast<std::size_t>(IconSlot(icon, false)) * cell],
                   &cells[static_cast<std::size_t>(IconSlot(icon, true)) * cell], size);
    }
    return cells;
}

}  // namespace backends
