// Draws the application icon procedurally and writes it as RGBA PNG files, one per size.
//
// Build and run from the repository root:
//   g++ -std=c++20 -O2 tools/icons/make_icons.cpp -lpng -o /tmp/make_icons
//   /tmp/make_icons assets/icons
//
// Nothing here is random, so rerunning rewrites the same images.
//
// Every shape is a signed distance field measured in pixels, so each edge gets exact analytic
// anti-aliasing at any size. The maze grid is snapped to whole pixels at every size so that the
// walls and the trail stay crisp at 48 px instead of smearing across two pixel columns.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Vec2 {
    double x = 0;
    double y = 0;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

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

    int Size() const { return size_; }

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

// The maze: 4 x 4 floor cells inside a white frame, in grid units (one unit = one cell). Few,
// large cells keep the ball and the trail readable at the smallest size.
constexpr int kCells = 4;

struct Rect {
    double x0, y0, x1, y1;
};

// Interior wall blocks; together with the frame they stop the ball where the trail turns.
constexpr std::array<Rect, 3> kWalls{{
    {1, 1, 3, 2},  // bar under the top row
    {2, 1, 3, 3},  // column hanging from it
    {0, 3, 1, 4},  // bottom-left block
}};

// The painted trail through cell centres: left, up, right, down; the ball rests at the end.
constexpr std::array<Vec2, 5> kTrail{{{1, 2}, {0, 2}, {0, 0}, {3, 0}, {3, 3}}};

void DrawIcon(Canvas& canvas) {
    const int size = canvas.Size();
    const double s = size;

    // Pixel-snapped grid: whole-pixel cells and origin, so cell edges fall on pixel boundaries.
    // For the sizes written here s - kCells * cell is even and the maze sits exactly centred.
    const double cell = std::round(s / 6);
    const double origin = std::round((s - kCells * cell) / 2);
    // A width centred in a cell has pixel-aligned edges when it has the cell's parity.
    auto snapWidth = [&](double width) {
        double w = std::round(width);
        if (std::fmod(w, 2) != std::fmod(cell, 2)) w += width > w ? 1 : -1;
        return w;
    };
    auto grid = [&](double gx, double gy) { return Vec2{origin + gx * cell, origin + gy * cell}; };
    auto centreOf = [&](Vec2 g) { return grid(g.x + 0.5, g.y + 0.5); };

    // Background tile.
    const double inset = std::round(s * 0.045);
    const Vec2 tileCentre{s / 2, s / 2};
    const Vec2 tileHalf{s / 2 - inset, s / 2 - inset};
    const double tileRadius = s * 0.21;
    const Color tileTop = Hex(0xB8EBDA);
    const Color tileBottom = Hex(0x8CD5CA);
    const Color floorColor = Hex(0x76C2BA);

    // Drop shadow under the tile, kept inside the canvas.
    canvas.Paint([&](Vec2 p) {
        const double d = RoundBox(p, tileCentre + Vec2{0, s * 0.018}, tileHalf, tileRadius);
        return Shaded{Hex(0x1E4A52, 0.28), Soft(d, s * 0.02)};
    });
    canvas.Paint([&](Vec2 p) {
        const double t = Clamp01((p.y - inset) / (s - 2 * inset));
        return Shaded{Mix(tileTop, tileBottom, t),
                      Coverage(RoundBox(p, tileCentre, tileHalf, tileRadius))};
    });
    // A faint sheen on the upper half of the tile.
    canvas.Paint([&](Vec2 p) {
        const double d = RoundBox(p, tileCentre, tileHalf, tileRadius);
        const double fade = 1.0 - Smoothstep(inset, s * 0.5, p.y);
        return Shaded{Hex(0xFFFFFF, 0.22 * fade), Coverage(d + s * 0.012) * Coverage(d)};
    });

    // Maze floor, a shade deeper than the tile so the white walls stand out.
    const double frame = std::round(cell * 0.4);
    const Vec2 mazeMin = grid(0, 0);
    const Vec2 mazeMax = grid(kCells, kCells);
    const Vec2 mazeCentre = (mazeMin + mazeMax) * 0.5;
    const Vec2 mazeHalf = (mazeMax - mazeMin) * 0.5;
    canvas.Paint([&](Vec2 p) {
        return Shaded{floorColor, Coverage(RoundBox(p, mazeCentre, mazeHalf, cell * 0.2))};
    });

    // Walls: the frame ring plus the interior blocks, one distance field.
    auto wallDistance = [&](Vec2 p) {
        const double outer = RoundBox(p, mazeCentre, mazeHalf + Vec2{frame, frame}, frame * 1.2);
        const double inner = RoundBox(p, mazeCentre, mazeHalf, cell * 0.2);
        double d = std::max(outer, -inner);
        for (const Rect& w : kWalls) {
            const Vec2 a = grid(w.x0, w.y0);
            const Vec2 b = grid(w.x1, w.y1);
            d = std::min(d, RoundBox(p, (a + b) * 0.5, (b - a) * 0.5, cell * 0.22));
        }
        return d;
    };

    // Trail: capsules through the cell centres, coloured by distance along the path.
    const double trailHalf = snapWidth(cell * 0.72) / 2;
    double trailLength = 0;
    for (size_t i = 1; i < kTrail.size(); ++i) {
        trailLength += Length(kTrail[i] - kTrail[i - 1]) * cell;
    }
    const Color trailStart = Hex(0xFF5F6D);
    const Color trailEnd = Hex(0xFF9F3A);
    canvas.Paint([&](Vec2 p) {
        double best = 1e9;
        double along = 0;
        double walked = 0;
        for (size_t i = 1; i < kTrail.size(); ++i) {
            const Vec2 a = centreOf(kTrail[i - 1]);
            const Vec2 b = centreOf(kTrail[i]);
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
        return Shaded{Mix(trailStart, trailEnd, along / trailLength), Coverage(best - trailHalf)};
    });

    // Walls cast a short soft shadow down onto the floor, then get a pale side and a white top.
    const double depth = std::max(1.0, std::round(cell * 0.08));
    canvas.Paint([&](Vec2 p) {
        return Shaded{Hex(0x2F6F73, 0.35), Soft(wallDistance(p - Vec2{0, depth * 1.6}), depth)};
    });
    canvas.Paint([&](Vec2 p) {
        return Shaded{Hex(0xD8E8F0), Coverage(wallDistance(p - Vec2{0, depth}))};
    });
    canvas.Paint([&](Vec2 p) { return Shaded{Hex(0xFFFFFF), Coverage(wallDistance(p))}; });

    // Glossy ball resting at the end of the trail, wider than the trail so it reads as the ball.
    const Vec2 ball = centreOf(kTrail.back());
    const double radius = snapWidth(cell * 0.98) / 2;
    // Contact shadow: a squashed ellipse just below the ball.
    canvas.Paint([&](Vec2 p) {
        const Vec2 q = p - (ball + Vec2{radius * 0.05, radius * 0.3});
        const double d = Length(Vec2{q.x, q.y * 1.6}) - radius * 0.95;
        return Shaded{Hex(0x7A2A10, 0.45), Soft(d, radius * 0.25)};
    });
    canvas.Paint([&](Vec2 p) {
        // Light from the upper left: a warm glow around the highlight deepening to a red rim.
        const Vec2 hot = ball + Vec2{-radius * 0.38, -radius * 0.42};
        const double t = Clamp01(Length(p - hot) / (radius * 1.75));
        const Color shade = t < 0.5 ? Mix(Hex(0xFFC46B), Hex(0xFF7A3D), t / 0.5)
                                    : Mix(Hex(0xFF7A3D), Hex(0xC7321E), (t - 0.5) / 0.5);
        return Shaded{shade, Coverage(Circle(p, ball, radius))};
    });
    // Light bounced off the floor: a faint crescent along the lower right rim.
    canvas.Paint([&](Vec2 p) {
        const double ring =
            std::max(Circle(p, ball, radius * 0.9),
                     -Circle(p, ball + Vec2{-radius * 0.2, -radius * 0.25}, radius));
        const double inside = Coverage(Circle(p, ball, radius));
        return Shaded{Hex(0xFFD9A0, 0.45), Soft(ring, std::max(0.5, radius * 0.08)) * inside};
    });
    // Specular highlight: small, bright and fairly sharp so the ball reads as glossy.
    canvas.Paint([&](Vec2 p) {
        const Vec2 q = p - (ball + Vec2{-radius * 0.34, -radius * 0.4});
        const Vec2 rotated{(q.x + q.y) * 0.7071, (q.y - q.x) * 0.7071};
        const double d = Length(Vec2{rotated.x / 1.35, rotated.y}) - radius * 0.2;
        const double inside = Coverage(Circle(p, ball, radius));
        return Shaded{Hex(0xFFFFFF, 0.95), Soft(d, std::max(0.5, radius * 0.07)) * inside};
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "make_icons: %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const int size : {48, 64, 128, 256, 512}) {
        Canvas canvas(size);
        DrawIcon(canvas);
        const auto path = outDir / ("rollpaint-" + std::to_string(size) + ".png");
        if (!canvas.WritePng(path)) return 1;
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
