#include "backends/sdl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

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

// What the one program draws; a uniform, so switching costs no new compiled variant.
enum Mode : int { kWalls = 0, kTiles = 1, kBalls = 2, kPillars = 3, kSprites = 4, kUi = 5 };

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

constexpr const char* kVertexShader = R"(#version 300 es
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
uniform int uMode;
uniform vec2 uScreen;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec2 vUv;
out vec4 vColor;
out vec3 vColor2;
out float vBelowTop;
flat out vec4 vFlat;
void main() {
    vNormal = vec3(0.0, 1.0, 0.0);
    vWorld = vec3(0.0);
    vLocal = aPos;
    vUv = aUv;
    vColor2 = vec3(0.0);
    vBelowTop = 0.0;
    if (uMode < 4) {
        vec4 p = vec4(aPos, 1.0);
        vec3 world = vec3(dot(i0, p), dot(i1, p), dot(i2, p));
        mat3 m = transpose(mat3(i0.xyz, i1.xyz, i2.xyz));
        // Inverse transpose of rotation * scale, without inverting a matrix per vertex.
        vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-8));
        vNormal = m * (aNormal / s2);
        vWorld = world;
        vColor = vec4(i3.rgb, 1.0);
        vColor2 = i4.rgb;
        vBelowTop = (0.5 - aPos.y) * sqrt(s2.y);
        vFlat = i5;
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
        float pad = i2.z < 0.5 ? i2.y + 1.0 : 0.0;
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
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
precision highp int;
precision mediump sampler2DArray;
uniform int uMode;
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
in vec4 vColor;
in vec3 vColor2;
in float vBelowTop;
flat in vec4 vFlat;
out vec4 fragColor;
void main() {
    if (uMode >= 4) {
        // Particles and UI. Kind 0: a rounded box (radius vFlat.x, blur vFlat.y) in the local
        // units of vLocal; 1: an icon's distance field; 2: text coverage.
        float a;
        if (vFlat.z < 0.5) {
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
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uLight), 0.0);
    vec3 color;
    if (uMode == 0) {
        // Walls: sky-lit from above plus the key light from the front. Top edges with no wall
        // beside them are drawn as a bevel, so joined walls read as one block rather than a grid
        // of cubes.
        color = vColor.rgb * (0.66 + 0.1 * n.y + 0.3 * ndl);
        if (n.y > 0.9) {
            int open = int(vFlat.y + 0.5);
            vec2 c = vec2(0.5) - abs(vLocal.xz);
            float edge = 1.0;
            if ((open & (vLocal.x > 0.0 ? 1 : 2)) != 0) edge = c.x;
            if ((open & (vLocal.z > 0.0 ? 4 : 8)) != 0) edge = min(edge, c.y);
            int corner = vLocal.x > 0.0 ? (vLocal.z > 0.0 ? 16 : 64) : (vLocal.z > 0.0 ? 32 : 128);
            if ((open & corner) != 0) edge = min(edge, max(c.x, c.y));
            float w = max(fwidth(edge), 1e-4);
            float lip = 1.0 - smoothstep(0.075 - w, 0.075 + w, edge);
            // Light catches the edge of dark walls; on near-white ones it shows as a soft shade.
            float bright = dot(vColor.rgb, vec3(0.3, 0.59, 0.11));
            vec3 edgeColor = bright > 0.8 ? color * 0.9 : mix(color, vec3(1.0), 0.2);
            color = mix(color, edgeColor, lip);
        }
    } else if (uMode == 1) {
        // Floor: flat and bright, darkened near walls, in their shadow and under the ball.
        float darken = texture(uShade, (vWorld.xz - uShadeRect.xy) * uShadeRect.zw).r;
        float ball = 1.0 - smoothstep(0.35, 1.0, length(vWorld.xz - uBall.xy) / uBall.z);
        color = vColor.rgb * (0.97 + 0.03 * ndl) * (1.0 - darken) * (1.0 - uBall.w * ball);
    } else if (uMode == 2) {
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
        color = mix(vColor.rgb * (0.8 + 0.2 * ndl), vColor2, t);
    }
    fragColor = vec4(color, 1.0);
}
)";

// Starts building the program; FinishProgram reads the outcome. With parallel compilation the
// driver does the work on its own threads until then.
unsigned StartProgram(const char* vertex, const char* fragment) {
    unsigned vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &vertex, nullptr);
    glCompileShader(vs);
    unsigned fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &fragment, nullptr);
    glCompileShader(fs);
    unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Flagged for deletion; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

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
    constexpr int kRings = 24, kSegments = 48;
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
    if (program_) glDeleteProgram(program_);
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
    for (int i = 0; i < 6; ++i) {
        auto location = static_cast<GLuint>(3 + i);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceRecord),
                              Offset(static_cast<std::size_t>(i) * 4 * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    }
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
                      std::string* error) {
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
        }
    }
    program_ = StartProgram(kVertexShader, kFragmentShader);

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

bool GlRenderer::FinishProgram() {
    if (programState_ != ProgramState::Building) return programState_ == ProgramState::Ready;
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::fprintf(
            stderr,
            "rollpaint: the shaders did not build; nothing but the background is drawn: %s\n",
            ProgramLog(program_).c_str());
        programState_ = ProgramState::Failed;
        return false;
    }
    // The only program is built; the compiler's tables (megabytes) can go.
    glReleaseShaderCompiler();
    for (const char* uniform : kUniformNames) {
        uniforms_.push_back(glGetUniformLocation(program_, uniform));
    }
    glUseProgram(program_);
    glUniform1i(uniforms_[uSkins], 0);
    glUniform1i(uniforms_[uShade], 1);
    glUniform1i(uniforms_[uAtlas], 2);
    programState_ = ProgramState::Ready;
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

void GlRenderer::Draw(MeshBuffers& mesh, const void* data, std::size_t count) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    std::size_t bytes = count * sizeof(InstanceRecord);
    // Fresh storage each time, so an earlier draw still reading the old data never stalls this.
    mesh.instanceCapacity = std::max<std::size_t>(bytes, mesh.instanceCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.instanceCapacity), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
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
    if (scene.floorShadeValid) {
        UpdateWallShade(scene.wallShade);
        glUniform4f(uniforms_[uShadeRect], wallShadeRect_[0], wallShadeRect_[1], wallShadeRect_[2],
                    wallShadeRect_[3]);
    } else {
        // Every point reads the map's first texel, which lies in its clear margin.
        glUniform4f(uniforms_[uShadeRect], 0, 0, 0, 0);
    }
    if (scene.ballShadows.empty()) {
        glUniform4f(uniforms_[uBall], 0, 0, 1, 0);
    } else {
        glUniform4fv(uniforms_[uBall], 1, scene.ballShadows.front().data());
    }

    // Walls and tiles first: what they hide (most of the base blocks) then fails the depth test
    // before any shading.
    for (int kind : {kWalls, kTiles, kBalls, kPillars}) {
        const std::vector<MeshInstance>* instances = &scene.meshes[static_cast<std::size_t>(kind)];
        if (instances->empty()) continue;
        if (kind == kBalls) {
            sphereScratch_ = *instances;
            UpdateSkinLayers(scene, sphereScratch_);
            instances = &sphereScratch_;
        }
        // Tiles are single-sided quads whichever way they are turned.
        if (kind == kTiles) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        glUniform1i(uniforms_[uMode], kind);
        Draw(meshes_[static_cast<std::size_t>(kind)], instances->data(), instances->size());
    }
    glDisable(GL_CULL_FACE);
}

void GlRenderer::DrawSprites(const SceneFrame& scene) {
    if (scene.particles.empty()) return;
    scratch_.resize(scene.particles.size());
    for (std::size_t i = 0; i < scene.particles.size(); ++i) {
        const SpriteInstance& s = scene.particles[i];
        scratch_[i] = {s.center[0], s.center[1], s.center[2], s.softness, s.axisX[0], s.axisX[1],
                       s.axisX[2],  s.roundness, s.axisY[0],  s.axisY[1], s.axisY[2], 0,
                       s.color[0],  s.color[1],  s.color[2],  s.color[3]};
    }
    glUniform1i(uniforms_[uMode], kSprites);
    Draw(particles_, scratch_.data(), scratch_.size());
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
    iconReady_.fill(false);
    shelves_.clear();
    shelfTop_ = kIconRows * kIconCell;
    ++atlasGeneration_;
}

void GlRenderer::EnsureIcon(int slot) {
    if (slot < 0 || slot >= kIconSlots || iconReady_[static_cast<std::size_t>(slot)]) return;
    iconReady_[static_cast<std::size_t>(slot)] = true;
    // Icons go into the atlas the first time they are shown, from the cells drawn on a worker
    // during start-up when there are any.
    if (iconsDrawing_.valid()) iconCells_ = iconsDrawing_.get();
    std::vector<std::uint8_t> own;
    const std::uint8_t* cell = nullptr;
    if (iconCells_.size() == static_cast<std::size_t>(kIconSlots) * kIconCell * kIconCell) {
        cell = &iconCells_[static_cast<std::size_t>(slot) * kIconCell * kIconCell];
    } else {
        own.resize(static_cast<std::size_t>(kIconCell) * kIconCell);
        RasterIcon({static_cast<Icon>(slot / 2), slot % 2 == 1}, kIconCell, own.data(), kIconCell);
        cell = own.data();
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, (slot % kIconColumns) * kIconCell,
                    (slot / kIconColumns) * kIconCell, kIconCell, kIconCell, GL_RED,
                    GL_UNSIGNED_BYTE, cell);
    if (std::all_of(iconReady_.begin(), iconReady_.end(), [](bool ready) { return ready; })) {
        iconCells_ = {};  // every icon is in the atlas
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

bool GlRenderer::PlaceTexts(const std::vector<UiQuad>& ui) {
    for (const UiQuad& q : ui) {
        if (q.kind == UiQuadKind::Text && q.text && !PlaceText(*q.text)) return false;
    }
    return true;
}

void GlRenderer::DrawUi(const std::vector<UiQuad>& ui) {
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
            EnsureIcon(q.iconSlot);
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
    glUniform1i(uniforms_[uMode], kUi);
    glUniform2f(uniforms_[uScreen], static_cast<float>(viewWidth_),
                static_cast<float>(viewHeight_));
    Draw(uiQuads_, scratch_.data(), scratch_.size());
}

void GlRenderer::DrawInto(unsigned framebuffer, const SceneFrame& scene,
                          const std::vector<UiQuad>& ui, int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
    bool resolve = framebuffer == 0 && samples_ > 0;
    glBindFramebuffer(GL_FRAMEBUFFER, resolve ? sceneFbo_ : framebuffer);
    glViewport(0, 0, width, height);
    // One render state for the whole frame (see the class comment): blending is harmless for
    // the meshes, which are opaque, and the UI sits at the front of the depth range.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World space is left-handed (x right, y up, z forward), which mirrors the meshes' winding.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glClearColor(scene.clear.r, scene.clear.g, scene.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!FinishProgram()) return;

    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    if (scene.hasCamera) {
        glUniformMatrix4fv(uniforms_[uViewProj], 1, GL_FALSE, scene.viewProjection.m.data());
        engine::Vector3 light = kLightFrom * (1.0f / kLightFrom.Magnitude());
        glUniform3f(uniforms_[uLight], light.x, light.y, light.z);
        glUniform3f(uniforms_[uEye], scene.cameraPosition.x, scene.cameraPosition.y,
                    scene.cameraPosition.z);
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
    DrawUi(ui);
    glBindVertexArray(0);
}

void GlRenderer::DrawFrame(const SceneFrame& scene, const std::vector<UiQuad>& ui, int width,
                           int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (samples_ > 0) EnsureTargets(width, height);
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
