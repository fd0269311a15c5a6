// The icon as an SVG, for desktops that scale it. The same shapes as the raster drawing at its
// 512-pixel layout: distance-field edges become plain outlines, soft ones Gaussian blurs.

#include "vector.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "layout.h"

namespace icons {
namespace {

constexpr int kViewBox = 512;

// Two decimals at most and no trailing zeros, so the file reads well and never changes.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Colour(unsigned rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

// A rounded rectangle around centre as an SVG rect's attributes.
std::string RectAttributes(Vec2 centre, Vec2 half, double radius) {
    return "x=\"" + Num(centre.x - half.x) + "\" y=\"" + Num(centre.y - half.y) + "\" width=\"" +
           Num(2 * half.x) + "\" height=\"" + Num(2 * half.y) + "\" rx=\"" + Num(radius) + "\"";
}

// A rounded rectangle as a closed path, clockwise, so two of them make a ring with evenodd.
std::string RoundRectPath(Vec2 centre, Vec2 half, double r) {
    const double x0 = centre.x - half.x, x1 = centre.x + half.x;
    const double y0 = centre.y - half.y, y1 = centre.y + half.y;
    const std::string arc = " A" + Num(r) + " " + Num(r) + " 0 0 1 ";
    return "M" + Num(x0 + r) + " " + Num(y0) + " H" + Num(x1 - r) + arc + Num(x1) + " " +
           Num(y0 + r) + " V" + Num(y1 - r) + arc + Num(x1 - r) + " " + Num(y1) + " H" +
           Num(x0 + r) + arc + Num(x0) + " " + Num(y1 - r) + " V" + Num(y0 + r) + arc +
           Num(x0 + r) + " " + Num(y0) + " Z";
}

// A Gaussian blur whose visible spread matches a smoothstep edge of half-width `blur`.
std::string BlurFilter(const std::string& id, double blur) {
    return "    <filter id=\"" + id +
           "\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\"><feGaussianBlur "
           "stdDeviation=\"" +
           Num(blur / 2) + "\"/></filter>\n";
}

std::string Stop(double offset, unsigned rgb, double opacity = 1) {
    std::string s = "<stop offset=\"" + Num(offset) + "\" stop-color=\"" + Colour(rgb) + "\"";
    if (opacity != 1) s += " stop-opacity=\"" + Num(opacity) + "\"";
    return s + "/>";
}

// The colour along the trail at fraction t of its length.
unsigned TrailColour(double t) {
    auto channel = [t](int shift) {
        const double a = (kTrailStart >> shift) & 0xFF;
        const double b = (kTrailEnd >> shift) & 0xFF;
        return static_cast<unsigned>(std::lround(a + (b - a) * t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

std::string Svg(const Layout& l) {
    std::ostringstream out;
    const std::string s = Num(l.size);
    const Vec2 ball = l.ball;
    const double r = l.radius;
    const Vec2 hot = l.BallHotSpot();
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << s << "\" height=\"" << s
        << "\" viewBox=\"0 0 " << s << " " << s << "\">\n  <defs>\n";
    out << "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\""
        << Num(l.inset) << "\" x2=\"0\" y2=\"" << Num(l.size - l.inset) << "\">"
        << Stop(0, kTileTop) << Stop(1, kTileBottom) << "</linearGradient>\n";
    out << "    <linearGradient id=\"sheen\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\""
        << Num(l.inset) << "\" x2=\"0\" y2=\"" << Num(l.size / 2) << "\">" << Stop(0, kSheen, 0.22)
        << Stop(1, kSheen, 0) << "</linearGradient>\n";
    out << "    <radialGradient id=\"ball\" gradientUnits=\"userSpaceOnUse\" cx=\"" << Num(hot.x)
        << "\" cy=\"" << Num(hot.y) << "\" r=\"" << Num(r * 1.75) << "\">" << Stop(0, kBallGlow)
        << Stop(0.5, kBallBody) << Stop(1, kBallRim) << "</radialGradient>\n";
    out << BlurFilter("tileShadow", l.tileShadowBlur) << BlurFilter("wallShadow", l.depth)
        << BlurFilter("ballShadow", r * 0.25) << BlurFilter("bounce", r * 0.08)
        << BlurFilter("highlight", r * 0.07);
    // The walls: the frame ring and the interior blocks, drawn three times below.
    out << "    <g id=\"walls\">\n      <path fill-rule=\"evenodd\" d=\""
        << RoundRectPath(l.mazeCentre, l.mazeHalf + Vec2{l.frame, l.frame}, l.frameRadius) << " "
        << RoundRectPath(l.mazeCentre, l.mazeHalf, l.floorRadius) << "\"/>\n";
    for (const Rect& w : kWalls) {
        const Vec2 a = l.Grid(w.x0, w.y0);
        const Vec2 b = l.Grid(w.x1, w.y1);
        out << "      <rect " << RectAttributes((a + b) * 0.5, (b - a) * 0.5, l.blockRadius)
            << "/>\n";
    }
    out << "    </g>\n";
    out << "    <clipPath id=\"ballClip\"><circle cx=\"" << Num(ball.x) << "\" cy=\"" << Num(ball.y)
        << "\" r=\"" << Num(r) << "\"/></clipPath>\n";
    // The bounce light: inside a slightly smaller circle, outside one shifted to the upper left.
    out << "    <mask id=\"crescent\"><circle cx=\"" << Num(ball.x) << "\" cy=\"" << Num(ball.y)
        << "\" r=\"" << Num(r * 0.9) << "\" fill=\"#FFFFFF\"/><circle cx=\""
        << Num(ball.x - r * 0.2) << "\" cy=\"" << Num(ball.y - r * 0.25) << "\" r=\"" << Num(r)
        << "\" fill=\"#000000\"/></mask>\n  </defs>\n";

    // Tile: shadow, body, sheen along its upper rim.
    out << "  <rect "
        << RectAttributes(l.tileCentre + Vec2{0, l.tileShadowDrop}, l.tileHalf, l.tileRadius)
        << " fill=\"" << Colour(kTileShadow)
        << "\" fill-opacity=\"0.28\" filter=\"url(#tileShadow)\"/>\n";
    out << "  <rect " << RectAttributes(l.tileCentre, l.tileHalf, l.tileRadius)
        << " fill=\"url(#tile)\"/>\n";
    const Vec2 sheenHalf = l.tileHalf - Vec2{l.sheenWidth / 2, l.sheenWidth / 2};
    out << "  <rect " << RectAttributes(l.tileCentre, sheenHalf, l.tileRadius - l.sheenWidth / 2)
        << " fill=\"none\" stroke=\"url(#sheen)\" stroke-width=\"" << Num(l.sheenWidth) << "\"/>\n";
    out << "  <rect " << RectAttributes(l.mazeCentre, l.mazeHalf, l.floorRadius) << " fill=\""
        << Colour(kFloor) << "\"/>\n";

    // Trail: one stroke a segment, each shaded from its start colour to its end colour.
    double total = 0;
    for (size_t i = 1; i < kTrail.size(); ++i) total += Length(kTrail[i] - kTrail[i - 1]);
    double walked = 0;
    out << "  <g fill=\"none\" stroke-width=\"" << Num(2 * l.trailHalf)
        << "\" stroke-linecap=\"round\">\n";
    for (size_t i = 1; i < kTrail.size(); ++i) {
        const Vec2 a = l.CentreOf(kTrail[i - 1]);
        const Vec2 b = l.CentreOf(kTrail[i]);
        const double length = Length(kTrail[i] - kTrail[i - 1]);
        const std::string id = "trail" + std::to_string(i);
        out << "    <linearGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" x1=\""
            << Num(a.x) << "\" y1=\"" << Num(a.y) << "\" x2=\"" << Num(b.x) << "\" y2=\""
            << Num(b.y) << "\">" << Stop(0, TrailColour(walked / total))
            << Stop(1, TrailColour((walked + length) / total)) << "</linearGradient>\n";
        out << "    <line x1=\"" << Num(a.x) << "\" y1=\"" << Num(a.y) << "\" x2=\"" << Num(b.x)
            << "\" y2=\"" << Num(b.y) << "\" stroke=\"url(#" << id << ")\"/>\n";
        walked += length;
    }
    out << "  </g>\n";

    // Walls: a soft shadow on the floor, a pale side, a white top.
    out << "  <use href=\"#walls\" y=\"" << Num(l.depth * 1.6) << "\" fill=\""
        << Colour(kWallShadow) << "\" fill-opacity=\"0.35\" filter=\"url(#wallShadow)\"/>\n";
    out << "  <use href=\"#walls\" y=\"" << Num(l.depth) << "\" fill=\"" << Colour(kWallSide)
        << "\"/>\n";
    out << "  <use href=\"#walls\" fill=\"" << Colour(kWallTop) << "\"/>\n";

    // Ball: contact shadow, shaded body, bounce light, highlight.
    out << "  <ellipse cx=\"" << Num(ball.x + r * 0.05) << "\" cy=\"" << Num(ball.y + r * 0.3)
        << "\" rx=\"" << Num(r * 0.95) << "\" ry=\"" << Num(r * 0.95 / 1.6) << "\" fill=\""
        << Colour(kBallShadow) << "\" fill-opacity=\"0.45\" filter=\"url(#ballShadow)\"/>\n";
    out << "  <circle cx=\"" << Num(ball.x) << "\" cy=\"" << Num(ball.y) << "\" r=\"" << Num(r)
        << "\" fill=\"url(#ball)\"/>\n";
    out << "  <g clip-path=\"url(#ballClip)\">\n    <rect x=\"" << Num(ball.x - r) << "\" y=\""
        << Num(ball.y - r) << "\" width=\"" << Num(2 * r) << "\" height=\"" << Num(2 * r)
        << "\" fill=\"" << Colour(kBallBounce)
        << "\" fill-opacity=\"0.45\" mask=\"url(#crescent)\" filter=\"url(#bounce)\"/>\n";
    const Vec2 spot = ball + Vec2{-r * 0.34, -r * 0.4};
    out << "    <ellipse cx=\"" << Num(spot.x) << "\" cy=\"" << Num(spot.y) << "\" rx=\""
        << Num(r * 0.2 * 1.35) << "\" ry=\"" << Num(r * 0.2) << "\" transform=\"rotate(45 "
        << Num(spot.x) << " " << Num(spot.y) << ")\" fill=\"" << Colour(kHighlight)
        << "\" fill-opacity=\"0.95\" filter=\"url(#highlight)\"/>\n  </g>\n</svg>\n";
    return out.str();
}

}  // namespace

bool WriteSvg(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << Svg(LayoutFor(kViewBox));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_icons: %s: cannot write\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace icons
