// The icon's geometry and palette at one pixel size, shared by the raster and the vector drawing
// so the two cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace icons {

struct Vec2 {
    double x = 0;
    double y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

// Colours as 0xRRGGBB.
inline constexpr unsigned kTileShadow = 0x1E4A52;
inline constexpr unsigned kTileTop = 0xB8EBDA;
inline constexpr unsigned kTileBottom = 0x8CD5CA;
inline constexpr unsigned kSheen = 0xFFFFFF;
inline constexpr unsigned kFloor = 0x76C2BA;
inline constexpr unsigned kTrailStart = 0xFF5F6D;
inline constexpr unsigned kTrailEnd = 0xFF9F3A;
inline constexpr unsigned kWallShadow = 0x2F6F73;
inline constexpr unsigned kWallSide = 0xD8E8F0;
inline constexpr unsigned kWallTop = 0xFFFFFF;
inline constexpr unsigned kBallShadow = 0x7A2A10;
// The ball's shading from the highlight outwards: warm glow, body, red rim.
inline constexpr unsigned kBallGlow = 0xFFC46B;
inline constexpr unsigned kBallBody = 0xFF7A3D;
inline constexpr unsigned kBallRim = 0xC7321E;
inline constexpr unsigned kBallBounce = 0xFFD9A0;
inline constexpr unsigned kHighlight = 0xFFFFFF;

// The maze: 4 x 4 floor cells inside a white frame, in grid units (one unit = one cell). Few,
// large cells keep the ball and the trail readable at the smallest size.
inline constexpr int kCells = 4;

struct Rect {
    double x0, y0, x1, y1;
};

// Interior wall blocks; together with the frame they stop the ball where the trail turns.
inline constexpr std::array<Rect, 3> kWalls{{
    {1, 1, 3, 2},  // bar under the top row
    {2, 1, 3, 3},  // column hanging from it
    {0, 3, 1, 4},  // bottom-left block
}};

// The painted trail through cell centres: left, up, right, down; the ball rests at the end.
inline constexpr std::array<Vec2, 5> kTrail{{{1, 2}, {0, 2}, {0, 0}, {3, 0}, {3, 3}}};

// Every length in pixels. The maze grid is snapped to whole pixels so that the walls and the
// trail stay crisp at small sizes instead of smearing across two pixel columns.
struct Layout {
    double size;
    double cell;
    double origin;
    // The background tile: a rounded square, its drop shadow a little below it.
    double inset;
    Vec2 tileCentre;
    Vec2 tileHalf;
    double tileRadius;
    double tileShadowDrop;
    double tileShadowBlur;
    double sheenWidth;
    // The maze floor and the white frame ring round it.
    Vec2 mazeCentre;
    Vec2 mazeHalf;
    double floorRadius;
    double frame;
    double frameRadius;
    double blockRadius;
    // How far the walls stand up: their side shows this far below their top.
    double depth;
    double trailHalf;
    Vec2 ball;
    double radius;

    // The top-left corner of grid cell (gx, gy).
    Vec2 Grid(double gx, double gy) const { return {origin + gx * cell, origin + gy * cell}; }
    Vec2 CentreOf(Vec2 g) const { return Grid(g.x + 0.5, g.y + 0.5); }
    // Where the ball's light comes from (upper left), the centre of its shading.
    Vec2 BallHotSpot() const { return ball + Vec2{-radius * 0.38, -radius * 0.42}; }
};

inline Layout LayoutFor(int pixels) {
    Layout l{};
    const double s = pixels;
    l.size = s;
    // For the sizes written here s - kCells * cell is even and the maze sits exactly centred.
    l.cell = std::round(s / 6);
    l.origin = std::round((s - kCells * l.cell) / 2);
    // A width centred in a cell has pixel-aligned edges when it has the cell's parity.
    auto snapWidth = [&](double width) {
        double w = std::round(width);
        if (std::fmod(w, 2) != std::fmod(l.cell, 2)) w += width > w ? 1 : -1;
        return w;
    };
    l.inset = std::round(s * 0.045);
    l.tileCentre = {s / 2, s / 2};
    l.tileHalf = {s / 2 - l.inset, s / 2 - l.inset};
    l.tileRadius = s * 0.21;
    l.tileShadowDrop = s * 0.018;
    l.tileShadowBlur = s * 0.02;
    l.sheenWidth = s * 0.012;
    const Vec2 mazeMin = l.Grid(0, 0);
    const Vec2 mazeMax = l.Grid(kCells, kCells);
    l.mazeCentre = (mazeMin + mazeMax) * 0.5;
    l.mazeHalf = (mazeMax - mazeMin) * 0.5;
    l.floorRadius = l.cell * 0.2;
    l.frame = std::round(l.cell * 0.4);
    l.frameRadius = l.frame * 1.2;
    l.blockRadius = l.cell * 0.22;
    l.depth = std::max(1.0, std::round(l.cell * 0.08));
    // Wider than the trail, so the ball reads as the ball.
    l.trailHalf = snapWidth(l.cell * 0.72) / 2;
    l.ball = l.CentreOf(kTrail.back());
    l.radius = snapWidth(l.cell * 0.98) / 2;
    return l;
}

}  // namespace icons
