// The icon as pixels. Every shape is a signed distance field measured in pixels, so each edge
// gets exact analytic anti-aliasing at any size.

#include "raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "layout.h"

namespace icons {
namespace {

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

Color Hex(unsigned rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double Smoothstep(double e0, double e1, double v) {
    const double t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Fraction of a pixel covered by the shape whose distance (in pixels) at its centre is d.
double Coverage(double d) { return Clamp01(0.5 - d); }

// A soft-edged version of Coverage for shadows and glows.
double Soft(double d, double blur) { return 1.0 - Smoothstep(-blur, blur, d); }

double RoundBox(Vec2 p, Vec2 centre, Vec2 half, double radius) {
    const Vec2 q{std::abs(p.x - centre.x) - half.x + radius,
                 std::abs(p.y - centre.y) - half.y + radius};
    const Vec2 outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - radius;
}

double Circle(Vec2 p, Vec2 centre, double radius) { return Length(p - centre) - radius; }

// Premultiplied RGBA canvas; "over" compositing keeps the edges of overlapping shapes clean.
class Canvas {
public:
    explicit Canvas(int size)
        : size_(size), pixels_(static_cast<size_t>(size) * size, Color{0, 0, 0, 0}) {}

    void Blend(int x, int y, Color c, double coverage) {
        const double a = Clamp01(c.a * coverage);
        if (a <= 0) return;
        Color& dst = pixels_[static_cast<size_t>(y) * size_ + x];
        dst.r = c.r * a + dst.r * (1 - a);
        dst.g = c.g * a + dst.g * (1 - a);
        dst.b = c.b * a + dst.b * (1 - a);
        dst.a = a + dst.a * (1 - a);
    }

    // Calls shade(p) for every pixel centre; it returns the colour and its coverage there.
    template <typename Shade> void Paint(Shade shade) {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                const auto [color, coverage] = shade(Vec2{x + 0.5, y + 0.5});
                Blend(x, y, color, coverage);
            }
        }
    }

    bool WritePng(const std::filesystem::path& path) const {
        std::vector<png_byte> bytes(pixels_.size() * 4);
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const Color& c = pixels_[i];
            const double a = Clamp01(c.a);
            const double inv = a > 0 ? 1.0 / a : 0.0;
            bytes[i * 4 + 0] = ToByte(c.r * inv);
            bytes[i * 4 + 1] = ToByte(c.g * inv);
            bytes[i * 4 + 2] = ToByte(c.b * inv);
            bytes[i * 4 + 3] = ToByte(a);
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(size_);
        image.height = static_cast<png_uint_32>(size_);
        image.format = PNG_FORMAT_RGBA;
        const int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr);
        if (!ok) std::fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), image.message);
        png_image_free(&image);
        return ok != 0;
    }

private:
    static png_byte ToByte(double v) {
        return static_cast<png_byte>(std::lround(Clamp01(v) * 255.0));
    }

    int size_;
    std::vector<Color> pixels_;
};

struct Shaded {
    Color color;
    double coverage;
};

void Draw(Canvas& canvas, const Layout& l) {
    const double s = l.size;

    canvas.Paint([&](Vec2 p) {
        const double d =
            RoundBox(p, l.tileCentre + Vec2{0, l.tileShadowDrop}, l.tileHalf, l.tileRadius);
        return Shaded{Hex(kTileShadow, 0.28), Soft(d, l.tileShadowBlur)};
    });
    canvas.Paint([&](Vec2 p) {
        const double t = Clamp01((p.y - l.inset) / (s - 2 * l.inset));
        return Shaded{Mix(Hex(kTileTop), Hex(kTileBottom), t),
                      Coverage(RoundBox(p, l.tileCentre, l.tileHalf, l.tileRadius))};
    });
    // A faint sheen on the upper half of the tile.
    canvas.Paint([&](Vec2 p) {
        const double d = RoundBox(p, l.tileCentre, l.tileHalf, l.tileRadius);
        const double fade = 1.0 - Smoothstep(l.inset, s * 0.5, p.y);
        return Shaded{Hex(kSheen, 0.22 * fade), Coverage(d + l.sheenWidth) * Coverage(d)};
    });

    // Maze floor, a shade deeper than the tile so the white walls stand out.
    canvas.Paint([&](Vec2 p) {
        return Shaded{Hex(kFloor), Coverage(RoundBox(p, l.mazeCentre, l.mazeHalf, l.floorRadius))};
    });

    // Walls: the frame ring plus the interior blocks, one distance field.
    auto wallDistance = [&](Vec2 p) {
        const double outer =
            RoundBox(p, l.mazeCentre, l.mazeHalf + Vec2{l.frame, l.frame}, l.frameRadius);
        const double inner = RoundBox(p, l.mazeCentre, l.mazeHalf, l.floorRadius);
        double d = std::max(outer, -inner);
        for (const Rect& w : kWalls) {
            const Vec2 a = l.Grid(w.x0, w.y0);
            const Vec2 b = l.Grid(w.x1, w.y1);
            d = std::min(d, RoundBox(p, (a + b) * 0.5, (b - a) * 0.5, l.blockRadius));
        }
        return d;
    };

    // Trail: capsules through the cell centres, coloured by distance along the path.
    double trailLength = 0;
    for (size_t i = 1; i < kTrail.size(); ++i) {
        trailLength += Length(kTrail[i] - kTrail[i - 1]) * l.cell;
    }
    canvas.Paint([&](Vec2 p) {
        double best = 1e9;
        double along = 0;
        double walked = 0;
        for (size_t i = 1; i < kTrail.size(); ++i) {
            const Vec2 a = l.CentreOf(kTrail[i - 1]);
            const Vec2 b = l.CentreOf(kTrail[i]);
            const Vec2 ab = b - a;
            const double len = Length(ab);
            const double h = Clamp01(Dot(p - a, ab) / (len * len));
            const double d = Length(p - (a + ab * h));
            if (d < best) {
                best = d;
                along = walked + h * len;
            }
            walked += len;
        }
        return Shaded{Mix(Hex(kTrailStart), Hex(kTrailEnd), along / trailLength),
                      Coverage(best - l.trailHalf)};
    });

    // Walls cast a short soft shadow down onto the floor, then get a pale side and a white top.
    canvas.Paint([&](Vec2 p) {
        return Shaded{Hex(kWallShadow, 0.35),
                      Soft(wallDistance(p - Vec2{0, l.depth * 1.6}), l.depth)};
    });
    canvas.Paint([&](Vec2 p) {
        return Shaded{Hex(kWallSide), Coverage(wallDistance(p - Vec2{0, l.depth}))};
    });
    canvas.Paint([&](Vec2 p) { return Shaded{Hex(kWallTop), Coverage(wallDistance(p))}; });

    // Glossy ball resting at the end of the trail.
    const Vec2 ball = l.ball;
    const double radius = l.radius;
    // Contact shadow: a squashed ellipse just below the ball.
    canvas.Paint([&](Vec2 p) {
        const Vec2 q = p - (ball + Vec2{radius * 0.05, radius * 0.3});
        const double d = Length(Vec2{q.x, q.y * 1.6}) - radius * 0.95;
        return Shaded{Hex(kBallShadow, 0.45), Soft(d, radius * 0.25)};
    });
    canvas.Paint([&](Vec2 p) {
        const double t = Clamp01(Length(p - l.BallHotSpot()) / (radius * 1.75));
        const Color shade = t < 0.5 ? Mix(Hex(kBallGlow), Hex(kBallBody), t / 0.5)
                                    : Mix(Hex(kBallBody), Hex(kBallRim), (t - 0.5) / 0.5);
        return Shaded{shade, Coverage(Circle(p, ball, radius))};
    });
    // Light bounced off the floor: a faint crescent along the lower right rim.
    canvas.Paint([&](Vec2 p) {
        const double ring =
            std::max(Circle(p, ball, radius * 0.9),
                     -Circle(p, ball + Vec2{-radius * 0.2, -radius * 0.25}, radius));
        const double inside = Coverage(Circle(p, ball, radius));
        return Shaded{Hex(kBallBounce, 0.45), Soft(ring, std::max(0.5, radius * 0.08)) * inside};
    });
    // Specular highlight: small, bright and fairly sharp so the ball reads as glossy.
    canvas.Paint([&](Vec2 p) {
        const Vec2 q = p - (ball + Vec2{-radius * 0.34, -radius * 0.4});
        const Vec2 rotated{(q.x + q.y) * 0.7071, (q.y - q.x) * 0.7071};
        const double d = Length(Vec2{rotated.x / 1.35, rotated.y}) - radius * 0.2;
        const double inside = Coverage(Circle(p, ball, radius));
        return Shaded{Hex(kHighlight, 0.95), Soft(d, std::max(0.5, radius * 0.07)) * inside};
    });
}

}  // namespace

bool WritePng(int pixels, const std::filesystem::path& file) {
    Canvas canvas(pixels);
    Draw(canvas, LayoutFor(pixels));
    return canvas.WritePng(file);
}

}  // namespace icons
