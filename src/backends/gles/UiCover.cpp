#include "backends/gles/UiCover.h"

#include <algorithm>
#include <cmath>

namespace backends {
namespace {

// How far inside a filled shape's outline its coverage is 1 for certain: the program's
// antialiasing ramp spans its distance's change over a pixel, at most 2 pixels.
constexpr float kSolidInset = 1.5f;

// At most three rectangles inside the part of an opaque shape drawn at full coverage (a band
// between the rounded ends each way, and the square between the corners' diagonal points),
// shrunk to whole pixels; empty ones have no width.
std::array<PixelRect, 3> SolidCores(const UiQuad& q) {
    float r = std::min({q.radius, q.width * 0.5f, q.height * 0.5f});
    float diagonal = r * (1.0f - std::sqrt(0.5f)) + kSolidInset;
    auto snapped = [&q](float left, float bottom) {
        float x0 = std::ceil(q.x + left), x1 = std::floor(q.x + q.width - left);
        float y0 = std::ceil(q.y + bottom), y1 = std::floor(q.y + q.height - bottom);
        return PixelRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    };
    return {snapped(std::max(r, kSolidInset), kSolidInset),
            snapped(kSolidInset, std::max(r, kSolidInset)), snapped(diagonal, diagonal)};
}

bool Covers(const UiQuad& q) {
    return q.kind == UiQuadKind::Shape && q.color[3] >= 1.0f && q.softness <= 0 && q.outline <= 0;
}

// Appends what of a is outside b: below and above it at full width, then beside it.
void Subtract(const PixelRect& a, const PixelRect& b, std::vector<PixelRect>& out) {
    float ax1 = a[0] + a[2], ay1 = a[1] + a[3], bx1 = b[0] + b[2], by1 = b[1] + b[3];
    if (b[2] <= 0 || b[3] <= 0 || b[0] >= ax1 || bx1 <= a[0] || b[1] >= ay1 || by1 <= a[1]) {
        out.push_back(a);
        return;
    }
    float y0 = std::max(a[1], b[1]), y1 = std::min(ay1, by1);
    if (b[1] > a[1]) out.push_back({a[0], a[1], a[2], b[1] - a[1]});
    if (by1 < ay1) out.push_back({a[0], by1, a[2], ay1 - by1});
    if (b[0] > a[0]) out.push_back({a[0], y0, b[0] - a[0], y1 - y0});
    if (bx1 < ax1) out.push_back({bx1, y0, ax1 - bx1, y1 - y0});
}

}  // namespace

PixelRect ShapeArea(const UiQuad& shape) {
    float pad = shape.softness + 1.0f;
    return {shape.x - pad, shape.y - pad, shape.width + 2.0f * pad, shape.height + 2.0f * pad};
}

void VisibleParts(std::span<const UiQuad> quads, std::size_t index, std::vector<PixelRect>& out) {
    std::size_t first = out.size();
    out.push_back(ShapeArea(quads[index]));
    std::vector<PixelRect> cut;
    for (std::size_t i = index + 1; i < quads.size() && out.size() > first; ++i) {
        if (!Covers(quads[i])) continue;
        for (const PixelRect& core : SolidCores(quads[i])) {
            cut.clear();
            for (std::size_t p = first; p < out.size(); ++p) Subtract(out[p], core, cut);
            out.resize(first);
            out.insert(out.end(), cut.begin(), cut.end());
        }
    }
}

}  // namespace backends
