/*
 * Assembles the GLSL source of a vertex or fragment stage from shared pieces of text and one body
 * per stage. The same two bodies cover the six modes: those below 4 transform meshes, 4 spans
 * particle quads, and the rest is UI quads in pixels. The vertex body does the transforms and
 * lights flat faces, and passes on colours and shape parameters in varyings whose meaning depends
 * on the mode; the fragment body reads them by the same mode. So both stages of a program have to
 * be built with the same mode and shapeKind.
 */
#include "backends/gles/Shaders.h"

namespace backends {
namespace {

// --- The program (GLSL ES 3.00) ---
//
// Instance attributes i0..i5 mean, by mode:
//   meshes:    i0-i2 world matrix rows, i3 colour, i4 second colour, i5 extras (skin layer, open
//              wall sides, 1 for a block of the unit grid)
//   particles: i0 centre + softness, i1 half-axis x + roundness, i2 half-axis y, i3 colour
//   UI:        i0 pixel rectangle, i1 colour, i2 (radius, softness, kind, outline), i3 uv rectangle
//              of a glyph, or the pixels a shape's quad covers

// Shared by both stages, after the version line and the built-in choices: MODE fixes what the
// program draws (otherwise the uMode uniform says), SHAPE_KIND whether its particles and UI
// quads are all shapes or all glyphs (otherwise each instance says).
constexpr const char* kCommon = R"(
#ifdef MODE
const int uMode = MODE;
#else
uniform int uMode;
#endif
#ifdef SHAPE_KIND
#define IS_SHAPE(kind) (SHAPE_KIND == 0)
#else
#define IS_SHAPE(kind) ((kind) < 0.5)
#endif
// How far down a base block fades into the background colour, in world units.
const float kBaseFade = 5.0;
)";

// The rows i0 to i2 are transposed so that m's columns are the world axes, and s2 holds their
// squared lengths. Dividing the normal by s2 before applying m keeps it perpendicular under uneven
// scale: an axis scaled by 2 contributes 2 / 4 = 0.5. Bias yields -9 + 9 = 0 for a set bit and 9
// for a clear one, and no point of a unit block brings that 9 down to the bevel's width. A hidden
// side gets z = -2 with w = 1, outside the clip range of -w to w.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 i0;
layout(location = 4) in vec4 i1;
layout(location = 5) in vec4 i2;
layout(location = 6) in vec4 i3;
layout(location = 7) in vec4 i4;
layout(location = 8) in vec4 i5;
uniform mat4 uViewProj;
uniform vec2 uScreen;
uniform vec3 uLight;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec2 vUv;
// Constant over every triangle drawn (a face, a particle, a quad), so never interpolated.
flat out vec4 vColor;
flat out vec3 vColor2;
out float vBelowTop;
flat out vec4 vFlat;
flat out vec4 vSideBias;
flat out vec4 vCornerBias;
// A wall's open sides and corners (bits 1, 2, 4, 8: +x, -x, +z, -z; 16, 32, 64, 128: corners
// +x+z, -x+z, +x-z, -x-z) as offsets added to the distances to them: 0 where the top is
// bevelled, far enough to never reach the bevel where a wall joins.
vec4 Bias(int open, ivec4 bits) {
    return vec4(notEqual(open & bits, ivec4(0))) * -9.0 + 9.0;
}
void main() {
    vNormal = vec3(0.0, 1.0, 0.0);
    vWorld = vec3(0.0);
    vLocal = aPos;
    vUv = aUv;
    vColor2 = vec3(0.0);
    vBelowTop = 0.0;
    vSideBias = vec4(9.0);
    vCornerBias = vec4(9.0);
    if (uMode < 4) {
        mat3 m = transpose(mat3(i0.xyz, i1.xyz, i2.xyz));
        // Inverse transpose of rotation * scale, without inverting a matrix per vertex.
        vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-8));
        vec4 p = vec4(aPos, 1.0);
        // A base block ends where it has faded into the background: below that it would only
        // cover pixels with the colour they already have, at the cost of shading them.
        if (uMode == 3) p.y = max(p.y, 0.5 - kBaseFade / sqrt(s2.y));
        vec3 world = vec3(dot(i0, p), dot(i1, p), dot(i2, p));
        vNormal = m * (aNormal / s2);
        vWorld = world;
        vColor2 = i4.rgb;
        vBelowTop = (0.5 - p.y) * sqrt(s2.y);
        vFlat = i5;
        // Every face is flat, so what depends only on its normal is lit here, per vertex,
        // rather than for every pixel.
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, uLight), 0.0);
        vec3 base = i3.rgb;
        bool inside = false;
        if (uMode == 0) {
            // Walls: sky-lit from above plus the key light from the front. Top edges with no
            // wall beside them are drawn as a bevel, so joined walls read as one block rather
            // than a grid of cubes. Light catches the edge of dark walls; on near-white ones it
            // shows as a soft shade.
            base *= 0.66 + 0.1 * n.y + 0.3 * ndl;
            float bright = dot(i3.rgb, vec3(0.3, 0.59, 0.11));
            vColor2 = bright > 0.8 ? base * 0.9 : mix(base, vec3(1.0), 0.2);
            int open = int(i5.y + 0.5);
            // A side that meets the next block of the grid lies inside the two, where nothing
            // of it is ever seen: it is moved out of view, so it costs no pixels.
            int side = abs(aNormal.x) > 0.5 ? (aNormal.x > 0.0 ? 1 : 2)
                                            : abs(aNormal.z) > 0.5 ? (aNormal.z > 0.0 ? 4 : 8) : 0;
            inside = i5.z > 0.5 && side != 0 && (open & side) == 0;
            if (n.y <= 0.9) open = 0;
            vSideBias = Bias(open, ivec4(1, 2, 4, 8));
            vCornerBias = Bias(open, ivec4(16, 32, 64, 128));
        } else if (uMode == 1) {
            base *= 0.97 + 0.03 * ndl;
        } else if (uMode == 3) {
            base *= 0.8 + 0.2 * ndl;
        }
        vColor = vec4(base, 1.0);
        // Outside the clip volume: a face whose corners all are there is not drawn at all.
        gl_Position = inside ? vec4(0.0, 0.0, -2.0, 1.0) : uViewProj * vec4(world, 1.0);
    } else if (uMode == 4) {
        // A particle: a rounded shape on a quad spanned by two half-axes, in uv units of -1..1.
        vec2 corner = aPos.xy * 2.0;
        vLocal = vec3(corner, 0.0);
        vColor2 = vec3(1.0, 1.0, 0.0);
        vColor = i3;
        vFlat = vec4(i1.w, i0.w, 0.0, 0.0);
        gl_Position = uViewProj * vec4(i0.xyz + i1.xyz * corner.x + i2.xyz * corner.y, 1.0);
    } else {
        // A UI quad in pixels. A glyph covers its rectangle; a shape covers the part of its
        // rectangle, with room around it for antialiasing and blur, that i3 gives.
        vec4 area = IS_SHAPE(i2.z) ? i3 : i0;
        vec2 halfSize = i0.zw * 0.5;
        vec2 pos = area.xy + (aPos.xy + 0.5) * area.zw;
        vLocal = vec3(pos - (i0.xy + halfSize), 0.0);
        vColor2 = vec3(halfSize, 0.0);
        vUv = mix(i3.xy, i3.zw, (pos - i0.xy) / max(i0.zw, vec2(1e-4)));
        vColor = i1;
        vFlat = i2;
        // In front of everything: the near end of the depth range.
        gl_Position = vec4(pos / uScreen * 2.0 - 1.0, -1.0, 1.0);
    }
}
)";

// Kept small on purpose: a software rasteriser's compile time grows with every texture read
// and loop in here, and it compiles this once per run with a cold cache.
constexpr const char* kFragmentPrecision = R"(
precision highp float;
precision highp int;
)";

// For shapes, d is the signed distance to a rounded box: coverage is 0.5 on the outline and 1 from
// about half a pixel inside, and an outline width clears what lies deeper. Particles pass a half
// size of (1, 1), so roundness 1 gives a disc. An icon's edge is the texture value 0.5, which
// RasterIcon writes at distance 0. On walls, local x = 0.45 is 0.05 from the +x side, within the
// 0.075 lip if that side is open. The swizzles that build corners must keep the order of corner
// bits 16, 32, 64, 128.
constexpr const char* kFragmentShader = R"(
precision mediump sampler2DArray;
uniform vec3 uLight;
uniform vec3 uEye;
uniform mediump sampler2DArray uSkins;
uniform mediump sampler2D uShade;
uniform mediump sampler2D uAtlas;
uniform vec4 uShadeRect;
uniform vec4 uBall;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec3 vColor2;
in float vBelowTop;
flat in vec4 vFlat;
flat in vec4 vSideBias;
flat in vec4 vCornerBias;
out vec4 fragColor;
void main() {
    if (uMode >= 4) {
        // Particles and UI. Kind 0: a rounded box (radius vFlat.x, blur vFlat.y) in the local
        // units of vLocal, only its edge vFlat.w wide when that is set; 1: an icon's distance
        // field; 2: text coverage.
        float a;
        if (IS_SHAPE(vFlat.z)) {
            vec2 halfSize = vColor2.xy;
            float r = min(vFlat.x, min(halfSize.x, halfSize.y));
            vec2 q = abs(vLocal.xy) - halfSize + vec2(r);
            float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
            float aa = max(fwidth(d), 1e-4);
            a = vFlat.y > 0.0 ? 1.0 - smoothstep(-vFlat.y, vFlat.y, d) : clamp(0.5 - d / aa, 0.0, 1.0);
            if (vFlat.w > 0.0) a *= clamp(0.5 + (d + vFlat.w) / aa, 0.0, 1.0);
        } else {
            float v = texture(uAtlas, vUv).r;
            float w = max(fwidth(v) * 0.7, 1e-3);
            a = vFlat.z < 1.5 ? smoothstep(0.5 - w, 0.5 + w, v) : v;
        }
        // Most of a glyph's quad and a shape's margin are clear: blending them would leave the
        // target as it was, and a block of pixels all discarded skips the blend altogether.
        a *= vColor.a;
        if (a <= 0.0) discard;
        fragColor = vec4(vColor.rgb, a);
        return;
    }
    vec3 color;
    if (uMode == 0) {
        // Walls, lit per vertex: the bevel is the lighter or darker lip within 0.075 of an open
        // side or corner. A corner's distance is the larger of its two sides' distances.
        // Distances to the top's four sides: +x, -x, +z, -z.
        vec4 toSide = vec4(0.5) + vec4(-vLocal.x, vLocal.x, -vLocal.z, vLocal.z);
        vec4 sides = toSide + vSideBias;
        vec4 corners = max(toSide.xyxy, toSide.zzww) + vCornerBias;
        vec4 nearest = min(sides, corners);
        float edge = min(min(nearest.x, nearest.y), min(nearest.z, nearest.w));
        float w = max(fwidth(edge), 1e-4);
        float lip = 1.0 - smoothstep(0.075 - w, 0.075 + w, edge);
        color = mix(vColor.rgb, vColor2, lip);
    } else if (uMode == 1) {
        // Floor: flat and bright, darkened near walls, in their shadow and under the ball.
        float darken = texture(uShade, (vWorld.xz - uShadeRect.xy) * uShadeRect.zw).r;
        float ball = 1.0 - smoothstep(0.35, 1.0, length(vWorld.xz - uBall.xy) / uBall.z);
        color = vColor.rgb * (1.0 - darken) * (1.0 - uBall.w * ball);
    } else if (uMode == 2) {
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, uLight), 0.0);
        vec3 albedo = vColor.rgb;
        if (vFlat.x >= 0.0) albedo *= texture(uSkins, vec3(vUv, vFlat.x)).rgb;
        vec3 v = normalize(uEye - vWorld);
        float shine = max(dot(n, normalize(uLight + v)), 0.0);
        shine *= shine;
        shine *= shine;
        shine *= shine;
        shine *= shine;
        shine *= shine;
        shine *= shine;  // ^64: a small, sharp highlight
        float rim = 1.0 - max(dot(n, v), 0.0);
        color = albedo * (0.5 + 0.58 * ndl) + vec3(0.5 * shine + 0.1 * rim * rim * rim);
    } else {
        // Base blocks fade into the background colour as they go down.
        float t = smoothstep(0.0, kBaseFade, vBelowTop);
        color = mix(vColor.rgb, vColor2, t);
    }
    fragColor = vec4(color, 1.0);
}
)";

}  // namespace

// A negative mode leaves the choice to run time: the text then declares the uMode uniform, which
// has to be set before drawing. The mode goes in as a plain number, so the values of Mode must
// keep agreeing with the comparisons in both bodies; kSprites = 4 is where they split meshes from
// quads.
std::string ShaderSource(bool fragment, int mode, int shapeKind) {
    // GLSL ES wants the version directive ahead of everything else, so the defines follow it.
    std::string source = "#version 300 es\n";
    // With MODE defined, uMode is a constant, which lets the compiler drop the branches of the
    // other modes.
    if (mode >= 0) source += "#define MODE " + std::to_string(mode) + "\n";
    // With 1, IS_SHAPE(kind) becomes (1 == 0), false whatever the instance holds; with 0 it is
    // true. Without the define a kind below 0.5 is a shape.
    if (shapeKind >= 0) source += "#define SHAPE_KIND " + std::to_string(shapeKind) + "\n";
    // This must come before kCommon. A fragment stage has no default precision for float, and
    // kCommon declares a float. Its default for int is mediump where the vertex stage has highp,
    // so a uMode uniform declared ahead of this would differ between the stages and fail to link.
    if (fragment) source += kFragmentPrecision;
    // kBaseFade ties the two bodies together: the vertex body cuts a base block where the fragment
    // body's fade reaches 1. A block 10 high is cut at local y = 0.5 - 5 / 10 = 0, where vBelowTop
    // is 0.5 * 10 = 5. A block no higher than 5 keeps its full height.
    source += kCommon;
    // The vertex body's outputs and the fragment body's inputs must keep the same names, types and
    // flat qualifiers, or the program does not link.
    source += fragment ? kFragmentShader : kVertexShader;
    return source;
}

}  // namespace backends
