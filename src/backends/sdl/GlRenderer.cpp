#include "backends/sdl/GlRenderer.h"

#include <GLES3/gl3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>

namespace backends {
namespace {

// Enough for a ball a few hundred pixels wide; more only costs start-up time and memory.
constexpr int kSkinWidth = 256;
constexpr int kSkinHeight = 128;
constexpr int kIconCell = 96;
constexpr int kIconColumns = 10;
constexpr int kIconRows = (kIconSlots + kIconColumns - 1) / kIconColumns;
constexpr int kAtlasSize = 1024;
constexpr int kMaxAtlasSize = 2048;

// What a program draws: the general program takes it as a uniform, the draw-kind programs have
// it built in.
enum Mode : int { kWalls = 0, kTiles = 1, kBalls = 2, kPillars = 3, kSprites = 4, kUi = 5 };

// Indices of the draw-kind programs; the mesh kinds' come first, equal to their modes.
enum Pass : int { kSpritePass = 4, kUiShapePass = 5, kUiGlyphPass = 6 };

// The draw-kind programs; the UI has two, for shapes and for atlas glyphs (icons and text).
struct PassProgram {
    Mode mode;
    int shapeKind;  // 0: shapes only, 1: glyphs only, -1: not built in (meshes have none)
};
constexpr PassProgram kPassPrograms[] = {{kWalls, -1},  {kTiles, -1}, {kBalls, -1}, {kPillars, -1},
                                         {kSprites, 0}, {kUi, 0},     {kUi, 1}};

enum Uniform : int {
    uViewProj,
    uMode,
    uLight,
    uEye,
    uScreen,
    uSkins,
    uShade,
    uAtlas,
    uShadeRect,
    uBall,
    kUniformCount
};
constexpr const char* kUniformNames[kUniformCount] = {"uViewProj",  "uMode",  "uLight", "uEye",
                                                      "uScreen",    "uSkins", "uShade", "uAtlas",
                                                      "uShadeRect", "uBall"};

// --- The program (GLSL ES 3.00) ---
//
// Instance attributes i0..i5 mean, by mode:
//   meshes:    i0-i2 world matrix rows, i3 colour, i4 second colour, i5 extras (skin layer, open
//              wall sides)
//   particles: i0 centre + softness, i1 half-axis x + roundness, i2 half-axis y, i3 colour
//   UI:        i0 pixel rectangle, i1 colour, i2 (radius, softness, kind, -), i3 uv rectangle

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
)";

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
        vec4 p = vec4(aPos, 1.0);
        vec3 world = vec3(dot(i0, p), dot(i1, p), dot(i2, p));
        mat3 m = transpose(mat3(i0.xyz, i1.xyz, i2.xyz));
        // Inverse transpose of rotation * scale, without inverting a matrix per vertex.
        vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-8));
        vNormal = m * (aNormal / s2);
        vWorld = world;
        vColor2 = i4.rgb;
        vBelowTop = (0.5 - aPos.y) * sqrt(s2.y);
        vFlat = i5;
        // Every face is flat, so what depends only on its normal is lit here, per vertex,
        // rather than for every pixel.
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, uLight), 0.0);
        vec3 base = i3.rgb;
        if (uMode == 0) {
            // Walls: sky-lit from above plus the key light from the front. Top edges with no
            // wall beside them are drawn as a bevel, so joined walls read as one block rather
            // than a grid of cubes. Light catches the edge of dark walls; on near-white ones it
            // shows as a soft shade.
            base *= 0.66 + 0.1 * n.y + 0.3 * ndl;
            float bright = dot(i3.rgb, vec3(0.3, 0.59, 0.11));
            vColor2 = bright > 0.8 ? base * 0.9 : mix(base, vec3(1.0), 0.2);
            int open = n.y > 0.9 ? int(i5.y + 0.5) : 0;
            vSideBias = Bias(open, ivec4(1, 2, 4, 8));
            vCornerBias = Bias(open, ivec4(16, 32, 64, 128));
        } else if (uMode == 1) {
            base *= 0.97 + 0.03 * ndl;
        } else if (uMode == 3) {
            base *= 0.8 + 0.2 * ndl;
        }
        vColor = vec4(base, 1.0);
        gl_Position = uViewProj * vec4(world, 1.0);
    } else if (uMode == 4) {
        // A particle: a rounded shape on a quad spanned by two half-axes, in uv units of -1..1.
        vec2 corner = aPos.xy * 2.0;
        vLocal = vec3(corner, 0.0);
        vColor2 = vec3(1.0, 1.0, 0.0);
        vColor = i3;
        vFlat = vec4(i1.w, i0.w, 0.0, 0.0);
        gl_Position = uViewProj * vec4(i0.xyz + i1.xyz * corner.x + i2.xyz * corner.y, 1.0);
    } else {
        // A UI quad in pixels; shapes get room around them for antialiasing and blur.
        float pad = IS_SHAPE(i2.z) ? i2.y + 1.0 : 0.0;
        vec2 halfSize = i0.zw * 0.5;
        vec2 pos = i0.xy - vec2(pad) + (aPos.xy + 0.5) * (i0.zw + vec2(2.0 * pad));
        vLocal = vec3(pos - (i0.xy + halfSize), 0.0);
        vColor2 = vec3(halfSize, 0.0);
        vUv = mix(i3.xy, i3.zw, (pos - i0.xy) / max(i0.zw, vec2(1e-4)));
        vColor = i1;
        vFlat = i2;
        // In front of everything: window depth 0.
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
        // units of vLocal; 1: an icon's distance field; 2: text coverage.
        float a;
        if (IS_SHAPE(vFlat.z)) {
            vec2 halfSize = vColor2.xy;
            float r = min(vFlat.x, min(halfSize.x, halfSize.y));
            vec2 q = abs(vLocal.xy) - halfSize + vec2(r);
            float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
            float aa = max(fwidth(d), 1e-4);
            a = vFlat.y > 0.0 ? 1.0 - smoothstep(-vFlat.y, vFlat.y, d) : clamp(0.5 - d / aa, 0.0, 1.0);
        } else {
            float v = texture(uAtlas, vUv).r;
            float w = max(fwidth(v) * 0.7, 1e-3);
            a = vFlat.z < 1.5 ? smoothstep(0.5 - w, 0.5 + w, v) : v;
        }
        fragColor = vec4(vColor.rgb, vColor.a * a);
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
        float t = smoothstep(0.0, 5.0, vBelowTop);
        color = mix(vColor.rgb, vColor2, t);
    }
    fragColor = vec4(color, 1.0);
}
)";

// The source of one stage: mode < 0 builds the general program, which draws everything.
std::string ShaderSource(bool fragment, int mode, int shapeKind) {
    std::string source = "#version 300 es\n";
    if (mode >= 0) source += "#define MODE " + std::to_string(mode) + "\n";
    if (shapeKind >= 0) source += "#define SHAPE_KIND " + std::to_string(shapeKind) + "\n";
    if (fragment) source += kFragmentPrecision;
    source += kCommon;
    source += fragment ? kFragmentShader : kVertexShader;
    return source;
}

// Starts compiling and linking a program from source; FinishProgram reads the outcome. With
// parallel compilation the driver does the work on its own threads until then.
unsigned CompileProgram(int mode, int shapeKind, bool retrievable) {
    unsigned program = glCreateProgram();
    for (bool fragment : {false, true}) {
        std::string source = ShaderSource(fragment, mode, shapeKind);
        const char* text = source.c_str();
        unsigned shader = glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Flagged for deletion; it goes with the program.
        glDeleteShader(shader);
    }
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program);
    return program;
}

// FNV-1a, for naming cached programs.
std::uint64_t Hash(std::uint64_t hash, const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return (hash ^ 0xff) * 1099511628211ull;
}

// A cached program's file starts with this, then the driver's binary format, then the binary.
constexpr char kCacheMagic[4] = {'R', 'P', 'G', 'L'};

std::string ProgramLog(unsigned program) {
    std::string log;
    GLuint shaders[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint ok = 0;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
        if (ok) continue;
        char text[2048] = {};
        glGetShaderInfoLog(shaders[i], sizeof text, nullptr, text);
        log += text;
    }
    char text[2048] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    return log + text;
}

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// GL_KHR_parallel_shader_compile's query, which the ES 3.0 header lacks.
constexpr GLenum kCompletionStatus = 0x91B1;

// The instance attributes i0..i5, a record of six vec4s each.
constexpr int kFirstInstanceAttribute = 3;
constexpr int kInstanceVec4s = 6;
constexpr std::size_t kInstanceBytes = kInstanceVec4s * 4 * sizeof(float);

// Points the bound vertex array's instance attributes at the bound buffer from record `first`
// on: ES 3.0 has no base instance, so a draw of later records moves the pointers instead.
void PointInstances(std::size_t first) {
    for (int i = 0; i < kInstanceVec4s; ++i) {
        glVertexAttribPointer(
            static_cast<GLuint>(kFirstInstanceAttribute + i), 4, GL_FLOAT, GL_FALSE, kInstanceBytes,
            Offset(first * kInstanceBytes + static_cast<std::size_t>(i) * 4 * sizeof(float)));
    }
}

// Vertex layout of the meshes: position, normal, uv.
constexpr int kVertexFloats = 8;

// A unit box; without its top and bottom it is the base blocks' tube, whose ends are never seen.
void BoxMesh(std::vector<float>& v, std::vector<std::uint16_t>& idx, bool ends) {
    struct Face {
        float n[3], u[3], w[3];
    };
    // Tangents chosen so cross(u, w) = n: counter-clockwise from outside in a right-handed frame.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < (ends ? 6 : 4); ++i) {
        const Face& f = faces[i];
        auto base = static_cast<std::uint16_t>(v.size() / kVertexFloats);
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k)
                v.push_back(0.5f * (f.n[k] + c[0] * f.u[k] + c[1] * f.w[k]));
            for (int k = 0; k < 3; ++k) v.push_back(f.n[k]);
            v.push_back(0.5f * (c[0] + 1));
            v.push_back(0.5f * (c[1] + 1));
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<std::uint16_t>(base + k));
    }
}

void TileMesh(std::vector<float>& v, std::vector<std::uint16_t>& idx) {
    // A quad in the local x-y plane whose face looks along local -z.
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        v.insert(v.end(), {c[0], c[1], 0, 0, 0, -1, c[0] + 0.5f, c[1] + 0.5f});
    }
    idx = {0, 2, 1, 0, 3, 2};
}

void SphereMesh(std::vector<float>& v, std::vector<std::uint16_t>& idx) {
    // Smooth to a fraction of a pixel at the sizes the ball is seen; every vertex costs time on a
    // software rasteriser.
    constexpr int kRings = 16, kSegments = 32;
    constexpr float kPi = 3.14159265358979f;
    for (int i = 0; i <= kRings; ++i) {
        float lat = (static_cast<float>(i) / kRings - 0.5f) * kPi;
        for (int j = 0; j <= kSegments; ++j) {
            float lon = static_cast<float>(j) / kSegments * 2 * kPi;
            float x = std::cos(lat) * std::cos(lon), y = std::sin(lat),
                  z = std::cos(lat) * std::sin(lon);
            v.insert(v.end(), {0.5f * x, 0.5f * y, 0.5f * z, x, y, z,
                               static_cast<float>(j) / kSegments, static_cast<float>(i) / kRings});
        }
    }
    auto at = [](int i, int j) { return static_cast<std::uint16_t>(i * (kSegments + 1) + j); };
    for (int i = 0; i < kRings; ++i) {
        for (int j = 0; j < kSegments; ++j) {
            idx.insert(idx.end(), {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j),
                                   at(i + 1, j + 1), at(i, j + 1)});
        }
    }
}

void SetSampling(GLenum target, GLint minFilter, GLint wrapS) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlRenderer::~GlRenderer() {
    DeleteTargets();
    for (MeshBuffers* m :
         {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &particles_, &uiQuads_}) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vertices);
        glDeleteBuffers(1, &m->indices);
        glDeleteBuffers(1, &m->instances);
    }
    for (unsigned t : {skins_, wallShade_, atlas_}) {
        if (t) glDeleteTextures(1, &t);
    }
    if (general_.id) glDeleteProgram(general_.id);
    for (const Program& program : passes_) {
        if (program.id) glDeleteProgram(program.id);
    }
}

std::string GlRenderer::Description() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", " + (version ? version : "?") + ", " +
           (samples_ > 0 ? std::to_string(samples_) + "x MSAA" : "no MSAA");
}

void GlRenderer::BuildMesh(MeshBuffers& mesh, const std::vector<float>& vertices,
                           const std::vector<std::uint16_t>& indices) {
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    mesh.indexCount = static_cast<int>(indices.size());
    constexpr GLsizei stride = kVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
    glGenBuffers(1, &mesh.instances);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    static_assert(sizeof(MeshInstance) == sizeof(InstanceRecord));
    static_assert(sizeof(InstanceRecord) == kInstanceBytes);
    for (int i = 0; i < kInstanceVec4s; ++i) {
        auto location = static_cast<GLuint>(kFirstInstanceAttribute + i);
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    PointInstances(0);
    glBindVertexArray(0);
}

std::vector<std::uint8_t> GlRenderer::DrawIcons() {
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(kIconSlots) * kIconCell * kIconCell);
    for (int slot = 0; slot < kIconSlots; ++slot) {
        RasterIcon({static_cast<Icon>(slot / 2), slot % 2 == 1}, kIconCell,
                   &cells[static_cast<std::size_t>(slot) * kIconCell * kIconCell], kIconCell);
    }
    return cells;
}

bool GlRenderer::Init(int samples, ProcLoader loader, std::future<std::vector<std::uint8_t>> icons,
                      std::filesystem::path shaderCacheDir, std::string* error) {
    iconsDrawing_ = std::move(icons);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (!version || std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
        if (error)
            *error = std::string("OpenGL ES 3.0 is needed, got ") + (version ? version : "?");
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    bool software = renderer.find("llvmpipe") != std::string::npos ||
                    renderer.find("softpipe") != std::string::npos ||
                    renderer.find("Software") != std::string::npos ||
                    renderer.find("SwiftShader") != std::string::npos;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(samples < 0 ? (software ? 0 : 4) : samples, static_cast<int>(maxSamples));

    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (loader && extensions && std::strstr(extensions, "GL_KHR_parallel_shader_compile")) {
        using MaxThreads = void (*)(GLuint);
        if (auto set = reinterpret_cast<MaxThreads>(loader("glMaxShaderCompilerThreadsKHR"))) {
            set(0xFFFFFFFFu);  // as many as the driver likes
            parallelCompile_ = true;
        }
    }
    GLint binaryFormats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
    if (binaryFormats > 0) shaderCacheDir_ = std::move(shaderCacheDir);
    driver_ = renderer + "|" + version;
    StartProgram(general_, -1, -1);
    if (!general_.cached) {
        // The compiler's tables (megabytes) go now, before the rest of start-up piles up above
        // them on the heap; the draw-kind programs make them once more.
        glReleaseShaderCompiler();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }

    std::vector<float> v;
    std::vector<std::uint16_t> idx;
    BoxMesh(v, idx, true);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Cube)], v, idx);
    v.clear();
    idx.clear();
    BoxMesh(v, idx, false);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Pillar)], v, idx);
    v.clear();
    idx.clear();
    TileMesh(v, idx);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Tile)], v, idx);
    BuildMesh(particles_, v, idx);
    BuildMesh(uiQuads_, v, idx);
    v.clear();
    idx.clear();
    SphereMesh(v, idx);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Sphere)], v, idx);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Every texture exists from the start with its final shape, so the first frame and every
    // later one sample the same kinds of texture (see the class comment).
    AllocateSkins(2);
    glGenTextures(1, &wallShade_);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    std::vector<std::uint8_t> empty(static_cast<std::size_t>(kWallShadeSize) * kWallShadeSize, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kWallShadeSize, kWallShadeSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, empty.data());
    SetSampling(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    AllocateAtlas(kAtlasSize);
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "GL error during set-up";
        return false;
    }
    return true;
}

void GlRenderer::StartProgram(Program& program, int mode, int shapeKind) {
    program.key =
        Hash(Hash(Hash(14695981039346656037ull, driver_), ShaderSource(false, mode, shapeKind)),
             ShaderSource(true, mode, shapeKind));
    program.state = Program::State::Building;
    program.cached = LoadCachedProgram(program);
    if (!program.cached) program.id = CompileProgram(mode, shapeKind, !shaderCacheDir_.empty());
}

std::filesystem::path GlRenderer::CachedProgramFile(const Program& program) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(program.key));
    return shaderCacheDir_ / name;
}

bool GlRenderer::LoadCachedProgram(Program& program) {
    if (shaderCacheDir_.empty()) return false;
    std::ifstream in(CachedProgramFile(program), std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    constexpr std::size_t kHeader = sizeof kCacheMagic + sizeof(GLenum);
    if (bytes.size() <= kHeader || std::memcmp(bytes.data(), kCacheMagic, sizeof kCacheMagic))
        return false;
    GLenum format = 0;
    std::memcpy(&format, bytes.data() + sizeof kCacheMagic, sizeof format);
    unsigned id = glCreateProgram();
    glProgramBinary(id, format, bytes.data() + kHeader,
                    static_cast<GLsizei>(bytes.size() - kHeader));
    // A binary of another driver version (or a damaged file) is refused here; then the program
    // is compiled from source and the file replaced.
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (glGetError() != GL_NO_ERROR || !linked) {
        glDeleteProgram(id);
        return false;
    }
    program.id = id;
    return true;
}

void GlRenderer::SaveCachedProgram(const Program& program) {
    if (shaderCacheDir_.empty() || program.cached) return;
    GLint length = 0;
    glGetProgramiv(program.id, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> blob(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program.id, length, &written, &format, blob.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return;
    // Written aside and renamed into place, so a reader never sees half a file. The cache is a
    // convenience: when it cannot be written, the next start compiles again.
    std::error_code ec;
    std::filesystem::create_directories(shaderCacheDir_, ec);
    std::filesystem::path file = CachedProgramFile(program);
    std::filesystem::path partial = file;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(kCacheMagic, sizeof kCacheMagic);
        out.write(reinterpret_cast<const char*>(&format), sizeof format);
        out.write(blob.data(), written);
        if (!out) return;
    }
    std::filesystem::rename(partial, file, ec);
}

bool GlRenderer::FinishProgram(Program& program) {
    if (program.state != Program::State::Building) return program.state == Program::State::Ready;
    GLint linked = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (&program == &general_) {
            std::fprintf(
                stderr,
                "rollpaint: the shaders did not build; nothing but the background is drawn: %s\n",
                ProgramLog(program.id).c_str());
        } else {
            std::fprintf(stderr,
                         "rollpaint: a draw-kind shader did not build; the general one draws its"
                         " part: %s\n",
                         ProgramLog(program.id).c_str());
        }
        glDeleteProgram(program.id);
        program.id = 0;
        program.state = Program::State::Failed;
        return false;
    }
    for (const char* uniform : kUniformNames) {
        program.uniforms.push_back(glGetUniformLocation(program.id, uniform));
    }
    glUseProgram(program.id);
    glUniform1i(program.uniforms[uSkins], 0);
    glUniform1i(program.uniforms[uShade], 1);
    glUniform1i(program.uniforms[uAtlas], 2);
    program.state = Program::State::Ready;
    SaveCachedProgram(program);
    return true;
}

void GlRenderer::BuildPassPrograms() {
    static_assert(std::size(kPassPrograms) == static_cast<std::size_t>(kPasses));
    if (nextPass_ >= kPasses || general_.state != Program::State::Ready) return;
    if (passes_[0].state == Program::State::Unbuilt) {
        // All in one go, so the compiler's tables are made once more and then go for good.
        for (int i = 0; i < kPasses; ++i) {
            StartProgram(passes_[static_cast<std::size_t>(i)], kPassPrograms[i].mode,
                         kPassPrograms[i].shapeKind);
        }
        glReleaseShaderCompiler();
        return;
    }
    // Taken into use one a frame, in order, each once the driver has it ready: its first draw
    // compiles the machine code, so each frame meets at most one new program.
    Program& next = passes_[static_cast<std::size_t>(nextPass_)];
    if (parallelCompile_) {
        GLint done = 0;
        glGetProgramiv(next.id, kCompletionStatus, &done);
        if (!done) return;
    }
    FinishProgram(next);
    if (++nextPass_ < kPasses) return;
    // The general program goes once every draw kind has its own.
    bool allReady = std::all_of(passes_.begin(), passes_.end(),
                                [](const Program& p) { return p.state == Program::State::Ready; });
    if (allReady) {
        glDeleteProgram(general_.id);
        general_.id = 0;
        general_.state = Program::State::Unbuilt;
    }
}

const GlRenderer::Program* GlRenderer::ProgramFor(int pass) const {
    const Program& own = passes_[static_cast<std::size_t>(pass)];
    if (own.state == Program::State::Ready) return &own;
    return general_.state == Program::State::Ready ? &general_ : nullptr;
}

bool GlRenderer::Use(int pass) {
    const Program* program = ProgramFor(pass);
    if (!program) return false;
    bool general = program == &general_;
    Mode mode = kPassPrograms[pass].mode;
    glUseProgram(program->id);
    const std::vector<int>& u = program->uniforms;
    const FrameUniforms& f = frameUniforms_;
    if (general) glUniform1i(u[uMode], mode);
    glUniformMatrix4fv(u[uViewProj], 1, GL_FALSE, f.viewProj.data());
    glUniform3fv(u[uLight], 1, f.light.data());
    glUniform3fv(u[uEye], 1, f.eye.data());
    glUniform4fv(u[uShadeRect], 1, f.shadeRect.data());
    glUniform4fv(u[uBall], 1, f.ball.data());
    glUniform2fv(u[uScreen], 1, f.screen.data());
    // The general program keeps one render state for everything (see the class comment):
    // blending is harmless for the opaque meshes, and the UI sits at the front of the depth
    // range. A draw kind's own program gets only what it needs.
    bool blend = general || mode >= kSprites;
    bool depth = general || mode != kUi;
    if (blend) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    if (depth) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Tiles are single-sided quads whichever way they are turned.
    if (mode < kSprites && mode != kTiles) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    return true;
}

void GlRenderer::DeleteTargets() {
    for (unsigned* fbo : {&sceneFbo_, &frameFbo_}) {
        if (*fbo) glDeleteFramebuffers(1, fbo);
        *fbo = 0;
    }
    for (unsigned* rb : {&sceneColor_, &sceneDepth_, &frameColor_}) {
        if (*rb) glDeleteRenderbuffers(1, rb);
        *rb = 0;
    }
    width_ = height_ = 0;
}

void GlRenderer::EnsureTargets(int width, int height) {
    if (width == width_ && height == height_ && frameFbo_) return;
    DeleteTargets();
    width_ = width;
    height_ = height;
    auto renderbuffer = [&](unsigned& rb, int count, GLenum format) {
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (count > 0) {
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, width, height);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        }
    };
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    renderbuffer(sceneColor_, samples_, GL_RGBA8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    renderbuffer(sceneDepth_, samples_, GL_DEPTH_COMPONENT24);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &frameFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    renderbuffer(frameColor_, 0, GL_RGBA8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // The driver refused this multisampled target after all: draw straight to the window.
        DeleteTargets();
        samples_ = 0;
    }
}

void GlRenderer::Upload(MeshBuffers& mesh, const void* data, std::size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    std::size_t bytes = count * sizeof(InstanceRecord);
    // Fresh storage each time, so an earlier draw still reading the old data never stalls this.
    mesh.instanceCapacity = std::max<std::size_t>(bytes, mesh.instanceCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GlRenderer::DrawRange(const MeshBuffers& mesh, std::size_t first, std::size_t count) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    PointInstances(first);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, Offset(0),
                            static_cast<GLsizei>(count));
}

void GlRenderer::AllocateSkins(int layers) {
    if (skins_) glDeleteTextures(1, &skins_);
    glGenTextures(1, &skins_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
    int levels = 1 + static_cast<int>(std::floor(std::log2(kSkinWidth)));
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, kSkinWidth, kSkinHeight, layers);
    SetSampling(GL_TEXTURE_2D_ARRAY, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT);
    skinLayers_ = layers;
    skinNames_.resize(static_cast<std::size_t>(layers));
    skinUsed_.resize(static_cast<std::size_t>(layers), 0);
    for (int i = 0; i < layers; ++i) {
        if (!skinNames_[static_cast<std::size_t>(i)].empty()) UploadSkin(i);
    }
}

void GlRenderer::UploadSkin(int layer) {
    Pixels skin = MakeSkin(skinNames_[static_cast<std::size_t>(layer)], kSkinWidth, kSkinHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
    // Mipmaps made here: the driver's own generation is a slow first-use path on software
    // rasterisers.
    for (int level = 0;; ++level) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, skin.width, skin.height, 1,
                        GL_RGBA, GL_UNSIGNED_BYTE, skin.data.data());
        if (skin.width == 1 && skin.height == 1) break;
        skin = HalfSize(skin);
    }
}

void GlRenderer::UpdateSkinLayers(const SceneFrame& scene, std::vector<MeshInstance>& spheres) {
    ++frameCounter_;
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        const std::string& name = scene.sphereSkins[i];
        if (name.empty()) {
            spheres[i].extra[0] = -1;
            continue;
        }
        auto found = std::find(skinNames_.begin(), skinNames_.end(), name);
        int layer = static_cast<int>(found - skinNames_.begin());
        if (found == skinNames_.end()) {
            // Reuse the layer idle longest, or grow the array when every layer is in use now.
            layer = -1;
            for (int l = 0; l < skinLayers_; ++l) {
                auto used = skinUsed_[static_cast<std::size_t>(l)];
                if (used == frameCounter_) continue;
                if (layer < 0 || used < skinUsed_[static_cast<std::size_t>(layer)]) layer = l;
            }
            if (layer < 0) {
                layer = skinLayers_;
                AllocateSkins(skinLayers_ * 2);
            }
            skinNames_[static_cast<std::size_t>(layer)] = name;
            UploadSkin(layer);
        }
        skinUsed_[static_cast<std::size_t>(layer)] = frameCounter_;
        spheres[i].extra[0] = static_cast<float>(layer);
    }
}

void GlRenderer::UpdateWallShade(const WallShade& shade) {
    if (shade.width <= 0 || shade.key == wallShadeKey_) return;
    wallShadeKey_ = shade.key;
    // The map fills a corner of a texture of fixed size; the rest stays clear.
    int w = std::min(shade.width, kWallShadeSize), h = std::min(shade.height, kWallShadeSize);
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(kWallShadeSize) * kWallShadeSize, 0);
    for (int y = 0; y < h; ++y) {
        std::memcpy(&texels[static_cast<std::size_t>(y) * kWallShadeSize],
                    &shade.texels[static_cast<std::size_t>(y) * shade.width],
                    static_cast<std::size_t>(w));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWallShadeSize, kWallShadeSize, GL_RED,
                    GL_UNSIGNED_BYTE, texels.data());
    float units = static_cast<float>(kWallShadeSize) / shade.texelsPerUnit;
    wallShadeRect_ = {shade.originX, shade.originZ, 1.0f / units, 1.0f / units};
}

void GlRenderer::DrawMeshes(const SceneFrame& scene) {
    FrameUniforms& f = frameUniforms_;
    if (scene.floorShadeValid) {
        UpdateWallShade(scene.wallShade);
        f.shadeRect = wallShadeRect_;
    } else {
        // Every point reads the map's first texel, which lies in its clear margin.
        f.shadeRect = {0, 0, 0, 0};
    }
    f.ball =
        scene.ballShadows.empty() ? std::array<float, 4>{0, 0, 1, 0} : scene.ballShadows.front();

    // Walls and tiles first: what they hide (most of the base blocks) then fails the depth test
    // before any shading.
    for (int kind : {kWalls, kTiles, kBalls, kPillars}) {
        const std::vector<MeshInstance>& instances = scene.meshes[static_cast<std::size_t>(kind)];
        if (instances.empty()) continue;
        const std::vector<MeshInstance>* drawn = &instances;
        if (kind == kBalls) {
            sphereScratch_ = instances;
            UpdateSkinLayers(scene, sphereScratch_);
            drawn = &sphereScratch_;
        }
        if (!Use(kind)) continue;
        MeshBuffers& mesh = meshes_[static_cast<std::size_t>(kind)];
        Upload(mesh, drawn->data(), drawn->size());
        DrawRange(mesh, 0, drawn->size());
    }
}

void GlRenderer::DrawSprites(const SceneFrame& scene) {
    if (scene.particles.empty() || !Use(kSpritePass)) return;
    scratch_.resize(scene.particles.size());
    for (std::size_t i = 0; i < scene.particles.size(); ++i) {
        const SpriteInstance& s = scene.particles[i];
        scratch_[i] = {s.center[0], s.center[1], s.center[2], s.softness, s.axisX[0], s.axisX[1],
                       s.axisX[2],  s.roundness, s.axisY[0],  s.axisY[1], s.axisY[2], 0,
                       s.color[0],  s.color[1],  s.color[2],  s.color[3]};
    }
    Upload(particles_, scratch_.data(), scratch_.size());
    DrawRange(particles_, 0, scratch_.size());
}

void GlRenderer::AllocateAtlas(int size) {
    if (atlas_) glDeleteTextures(1, &atlas_);
    glGenTextures(1, &atlas_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    std::vector<std::uint8_t> empty(static_cast<std::size_t>(size) * size, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    SetSampling(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    atlasSize_ = size;
    iconsPlaced_ = false;
    shelves_.clear();
    shelfTop_ = kIconRows * kIconCell;
    ++atlasGeneration_;
}

void GlRenderer::EnsureIcons() {
    if (iconsPlaced_) return;
    iconsPlaced_ = true;
    // All of them at once, from the cells drawn on a worker during start-up (drawn here again
    // after the atlas is remade), which can then go.
    std::vector<std::uint8_t> cells = iconsDrawing_.valid() ? iconsDrawing_.get() : DrawIcons();
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    for (int slot = 0; slot < kIconSlots; ++slot) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, (slot % kIconColumns) * kIconCell,
                        (slot / kIconColumns) * kIconCell, kIconCell, kIconCell, GL_RED,
                        GL_UNSIGNED_BYTE,
                        &cells[static_cast<std::size_t>(slot) * kIconCell * kIconCell]);
    }
}

bool GlRenderer::PlaceText(TextImage& text) {
    if (text.atlasGeneration == atlasGeneration_) return true;
    // A texel of clear space around each text keeps filtering from reaching its neighbours.
    int w = text.width + 2, h = text.height + 2;
    if (w > atlasSize_) return false;
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= atlasSize_) {
            shelf = &s;
            break;
        }
    }
    if (!shelf) {
        if (shelfTop_ + h > atlasSize_) return false;
        shelves_.push_back({shelfTop_, h, 0});
        shelfTop_ += h;
        shelf = &shelves_.back();
    }
    text.atlasX = shelf->x + 1;
    text.atlasY = shelf->y + 1;
    text.atlasGeneration = atlasGeneration_;
    shelf->x += w;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, text.atlasX, text.atlasY, text.width, text.height, GL_RED,
                    GL_UNSIGNED_BYTE, text.coverage.data());
    return true;
}

bool GlRenderer::PlaceTexts(std::span<const UiQuad> ui) {
    for (const UiQuad& q : ui) {
        if (q.kind == UiQuadKind::Text && q.text && !PlaceText(*q.text)) return false;
    }
    return true;
}

void GlRenderer::DrawUi(std::span<const UiQuad> ui) {
    if (ui.empty()) return;
    if (!PlaceTexts(ui)) {
        // Full: start the shelves again with only this frame's texts, in a larger atlas if
        // even they do not fit.
        shelves_.clear();
        shelfTop_ = kIconRows * kIconCell;
        ++atlasGeneration_;
        while (!PlaceTexts(ui) && atlasSize_ < kMaxAtlasSize) AllocateAtlas(atlasSize_ * 2);
    }
    scratch_.clear();
    scratch_.reserve(ui.size());
    const float atlas = static_cast<float>(atlasSize_);
    for (const UiQuad& q : ui) {
        std::array<float, 4> uv{0, 0, 0, 0};
        if (q.kind == UiQuadKind::Icon) {
            EnsureIcons();
            float x = static_cast<float>((q.iconSlot % kIconColumns) * kIconCell);
            float y = static_cast<float>((q.iconSlot / kIconColumns) * kIconCell);
            uv = {x / atlas, y / atlas, (x + kIconCell) / atlas, (y + kIconCell) / atlas};
        } else if (q.kind == UiQuadKind::Text) {
            if (!q.text || q.text->atlasGeneration != atlasGeneration_) continue;  // too big
            float x = static_cast<float>(q.text->atlasX), y = static_cast<float>(q.text->atlasY);
            uv = {x / atlas, y / atlas, (x + static_cast<float>(q.text->width)) / atlas,
                  (y + static_cast<float>(q.text->height)) / atlas};
        }
        scratch_.push_back({q.x, q.y, q.width, q.height, q.color[0], q.color[1], q.color[2],
                            q.color[3], q.radius, q.softness, static_cast<float>(q.kind), 0, uv[0],
                            uv[1], uv[2], uv[3]});
    }
    frameUniforms_.screen = {static_cast<float>(viewWidth_), static_cast<float>(viewHeight_)};
    Upload(uiQuads_, scratch_.data(), scratch_.size());
    // Drawing order is kept: each run of quads that one program draws is one draw.
    auto passOf = [this](std::size_t i) {
        return scratch_[i][10] == static_cast<float>(UiQuadKind::Shape) ? kUiShapePass
                                                                        : kUiGlyphPass;
    };
    for (std::size_t first = 0, last = 0; first < scratch_.size(); first = last) {
        const Program* program = ProgramFor(passOf(first));
        last = first + 1;
        while (last < scratch_.size() && ProgramFor(passOf(last)) == program) ++last;
        if (Use(passOf(first))) DrawRange(uiQuads_, first, last - first);
    }
}

void GlRenderer::DrawInto(unsigned framebuffer, const SceneFrame& scene,
                          const std::vector<UiQuad>& ui, int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
    bool resolve = framebuffer == 0 && samples_ > 0;
    glBindFramebuffer(GL_FRAMEBUFFER, resolve ? sceneFbo_ : framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World space is left-handed (x right, y up, z forward), which mirrors the meshes' winding.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // What a full-screen panel hides is not drawn at all, and the panel itself is the clear.
    std::optional<std::size_t> cover =
        CoveringQuad(ui, static_cast<float>(width), static_cast<float>(height));
    if (cover) {
        const std::array<float, 4>& c = ui[*cover].color;
        glClearColor(c[0], c[1], c[2], 1);
    } else {
        glClearColor(scene.clear.r, scene.clear.g, scene.clear.b, 1);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!FinishProgram(general_) && general_.state == Program::State::Failed) return;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    if (scene.hasCamera && !cover) {
        FrameUniforms& f = frameUniforms_;
        std::copy(scene.viewProjection.m.begin(), scene.viewProjection.m.end(), f.viewProj.begin());
        engine::Vector3 light = kLightFrom * (1.0f / kLightFrom.Magnitude());
        f.light = {light.x, light.y, light.z};
        f.eye = {scene.cameraPosition.x, scene.cameraPosition.y, scene.cameraPosition.z};
        DrawMeshes(scene);
        DrawSprites(scene);
    }
    if (resolve) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        const GLenum discard[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, discard);
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    }
    DrawUi(std::span(ui).subspan(cover ? *cover + 1 : 0));
    glBindVertexArray(0);
}

void GlRenderer::DrawFrame(const SceneFrame& scene, const std::vector<UiQuad>& ui, int width,
                           int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (samples_ > 0) EnsureTargets(width, height);
    // The first frame is drawn by the general program alone, so it comes up quickly.
    if (framesDrawn_++ > 0) BuildPassPrograms();
    DrawInto(0, scene, ui, width, height);
}

void GlRenderer::BlitToWindow() {
    if (samples_ == 0 || !frameFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::ReadPixels(unsigned framebuffer, int width, int height, Pixels& out) const {
    out.width = width;
    out.height = height;
    out.channels = 4;
    out.data.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::Capture(const SceneFrame& scene, const std::vector<UiQuad>& ui, int width,
                         int height, bool windowSameSize, Pixels& out) {
    if (samples_ > 0 && frameFbo_) return ReadPixels(frameFbo_, width_, height_, out);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (windowSameSize) {
        // Drawn again into the window's back buffer, which is not shown until the next frame
        // replaces it anyway. Same target format, so the driver compiles nothing new.
        DrawInto(0, scene, ui, width, height);
        return ReadPixels(0, width, height, out);
    }
    unsigned fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        DrawInto(fbo, scene, ui, width, height);
        ok = ReadPixels(fbo, width, height, out);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    return ok;
}

}  // namespace backends
