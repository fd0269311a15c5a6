#include "backends/sdl/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace backends {
namespace {

// Enough for a ball a few hundred pixels wide; more only costs start-up time and memory.
constexpr int kSkinWidth = 256;
constexpr int kSkinHeight = 128;
constexpr int kIconCell = 96;
constexpr int kIconColumns = 8;
constexpr int kIconRows = (kIconSlots + kIconColumns - 1) / kIconColumns;

// --- Shaders (GLSL ES 3.00) ---

constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iColor2;
layout(location = 8) in vec4 iExtra;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec2 vUv;
out vec3 vColor;
out vec3 vColor2;
out float vBelowTop;
flat out float vLayer;
flat out int vOpen;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    mat3 m = transpose(mat3(iRow0.xyz, iRow1.xyz, iRow2.xyz));
    // Inverse transpose of rotation * scale, without inverting a matrix per vertex.
    vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-8));
    vNormal = m * (aNormal / s2);
    vWorld = world;
    vUv = aUv;
    vColor = iColor.rgb;
    vColor2 = iColor2.rgb;
    vBelowTop = (0.5 - aPos.y) * sqrt(s2.y);
    vLayer = iExtra.x;
    vOpen = int(iExtra.y + 0.5);
    vLocal = aPos;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision mediump sampler2DArray;
uniform int uMode;
uniform vec3 uLight;
uniform vec3 uEye;
uniform mediump sampler2DArray uSkins;
uniform mediump sampler2D uShade;
uniform vec4 uShadeRect;
uniform vec2 uShadeOffset;
uniform float uHasShade;
uniform vec4 uBalls[4];
uniform int uBallCount;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec2 vUv;
in vec3 vColor;
in vec3 vColor2;
in float vBelowTop;
flat in float vLayer;
flat in int vOpen;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uLight), 0.0);
    vec3 color;
    if (uMode == 0) {
        // Walls: sky-lit from above plus the key light from the front. Top edges with no wall
        // beside them catch a little extra light, so joined walls read as one bevelled block
        // rather than a grid of cubes.
        float sky = 0.5 + 0.5 * n.y;
        color = vColor * (0.56 + 0.2 * sky + 0.3 * ndl);
        if (n.y > 0.9) {
            float edge = 1.0;
            if ((vOpen & 1) != 0) edge = min(edge, 0.5 - vLocal.x);
            if ((vOpen & 2) != 0) edge = min(edge, 0.5 + vLocal.x);
            if ((vOpen & 4) != 0) edge = min(edge, 0.5 - vLocal.z);
            if ((vOpen & 8) != 0) edge = min(edge, 0.5 + vLocal.z);
            vec2 c = vec2(0.5) - abs(vLocal.xz);
            int corner = vLocal.x > 0.0 ? (vLocal.z > 0.0 ? 16 : 64) : (vLocal.z > 0.0 ? 32 : 128);
            if ((vOpen & corner) != 0) edge = min(edge, max(c.x, c.y));
            float w = max(fwidth(edge), 1e-4);
            float lip = 1.0 - smoothstep(0.075 - w, 0.075 + w, edge);
            color = mix(color, vec3(1.0), 0.2 * lip);
        }
    } else if (uMode == 1) {
        // Floor: flat and bright, darkened only where walls stand close or cast a shadow.
        color = vColor * (0.97 + 0.03 * ndl);
        if (uHasShade > 0.5) {
            vec2 uv = (vWorld.xz - uShadeRect.xy) * uShadeRect.zw;
            float near = texture(uShade, uv).r;
            float shadow = texture(uShade, uv + uShadeOffset).r;
            color *= 1.0 - 0.14 * near - 0.16 * shadow;
        }
        for (int i = 0; i < 4; ++i) {
            if (i >= uBallCount) break;
            vec4 ball = uBalls[i];
            float s = 1.0 - smoothstep(0.35, 1.0, length(vWorld.xz - ball.xy) / ball.z);
            color *= 1.0 - ball.w * s;
        }
    } else if (uMode == 2) {
        vec3 albedo = vColor;
        if (vLayer >= 0.0) albedo *= texture(uSkins, vec3(vUv, vLayer)).rgb;
        vec3 v = normalize(uEye - vWorld);
        vec3 h = normalize(uLight + v);
        float spec = pow(max(dot(n, h), 0.0), 60.0);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
        color = albedo * (0.5 + 0.58 * ndl) + vec3(0.5 * spec) + vec3(0.1 * rim);
    } else {
        // Base blocks fade into the background colour as they go down.
        float side = 0.8 + 0.2 * ndl;
        float t = smoothstep(0.0, 5.0, vBelowTop);
        color = mix(vColor * side, vColor2, t);
    }
    fragColor = vec4(color, 1.0);
}
)";

constexpr const char* kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenter;
layout(location = 2) in vec4 iAxisX;
layout(location = 3) in vec4 iAxisY;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vShape;
void main() {
    vec3 world = iCenter.xyz + iAxisX.xyz * aCorner.x + iAxisY.xyz * aCorner.y;
    vUv = aCorner;
    vColor = iColor;
    vShape = vec2(iAxisX.w, iCenter.w);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kSpriteFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
flat in vec2 vShape;
out vec4 fragColor;
void main() {
    float r = clamp(vShape.x, 0.0, 1.0);
    vec2 q = abs(vUv) - vec2(1.0 - r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float aa = max(fwidth(d), 1e-4);
    float soft = max(vShape.y, aa);
    float a = 1.0 - smoothstep(-soft, aa * 0.5, d);
    if (vShape.y > 0.0) a *= a;
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iParams;
uniform vec2 uScreen;
uniform vec2 uAtlasGrid;
out vec2 vPx;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
flat out vec2 vHalf;
void main() {
    // Shapes get room around them for antialiasing and blur.
    float pad = iParams.z < 0.5 ? iParams.y + 1.0 : 0.0;
    vec2 pos = iRect.xy - vec2(pad) + aCorner * (iRect.zw + vec2(2.0 * pad));
    vHalf = iRect.zw * 0.5;
    vPx = pos - (iRect.xy + vHalf);
    vec2 local = (pos - iRect.xy) / max(iRect.zw, vec2(1e-4));
    if (iParams.z > 0.5 && iParams.z < 1.5) {
        float slot = iParams.w;
        vec2 cell = vec2(mod(slot, uAtlasGrid.x), floor(slot / uAtlasGrid.x));
        vUv = (cell + local) / uAtlasGrid;
    } else {
        vUv = local;
    }
    vColor = iColor;
    vParams = iParams;
    gl_Position = vec4(pos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(#version 300 es
precision highp float;
uniform mediump sampler2D uIcons;
uniform mediump sampler2D uText;
in vec2 vPx;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
flat in vec2 vHalf;
out vec4 fragColor;
void main() {
    float a;
    if (vParams.z < 0.5) {
        float r = min(vParams.x, min(vHalf.x, vHalf.y));
        vec2 q = abs(vPx) - vHalf + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        float soft = vParams.y;
        a = soft > 0.0 ? 1.0 - smoothstep(-soft, soft, d) : clamp(0.5 - d, 0.0, 1.0);
    } else if (vParams.z < 1.5) {
        float v = texture(uIcons, vUv).r;
        float w = max(fwidth(v) * 0.7, 1e-3);
        a = smoothstep(0.5 - w, 0.5 + w, v);
    } else {
        a = texture(uText, vUv).r;
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

bool Compile(unsigned type, const char* source, unsigned& shader, std::string* error) {
    shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string("shader did not compile: ") + log;
    return false;
}

bool Link(const char* vertex, const char* fragment, unsigned& program, std::string* error) {
    unsigned vs = 0, fs = 0;
    bool ok = Compile(GL_VERTEX_SHADER, vertex, vs, error) &&
              Compile(GL_FRAGMENT_SHADER, fragment, fs, error);
    if (ok) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            if (error) *error = std::string("shaders did not link: ") + log;
            ok = false;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return ok;
}

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Vertex layout of the meshes: position, normal, uv.
constexpr int kVertexFloats = 8;

void CubeMesh(std::vector<float>& v, std::vector<std::uint16_t>& idx) {
    struct Face {
        float n[3], u[3], w[3];
    };
    // Tangents chosen so cross(u, w) = n: counter-clockwise from outside in a right-handed frame.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Face& f : faces) {
        auto base = static_cast<std::uint16_t>(v.size() / kVertexFloats);
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k)
                v.push_back(0.5f * (f.n[k] + c[0] * f.u[k] + c[1] * f.w[k]));
            for (int k = 0; k < 3; ++k)
                v.push_back(f.n[k]);
            v.push_back(0.5f * (c[0] + 1));
            v.push_back(0.5f * (c[1] + 1));
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            idx.push_back(static_cast<std::uint16_t>(base + k));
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

}  // namespace

GlRenderer::~GlRenderer() {
    DeleteTargets();
    for (MeshBuffers* m :
         {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &sprites_, &uiQuads_}) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vertices);
        glDeleteBuffers(1, &m->indices);
        glDeleteBuffers(1, &m->instances);
    }
    for (unsigned t : {skins_, wallShade_, icons_}) {
        if (t) glDeleteTextures(1, &t);
    }
    for (Program* p : {&meshProgram_, &spriteProgram_, &uiProgram_}) {
        if (p->id) glDeleteProgram(p->id);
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
    for (int i = 0; i < 6; ++i) {
        auto location = static_cast<GLuint>(3 + i);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(static_cast<std::size_t>(i) * 4 * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
}

bool GlRenderer::Init(int samples, std::string* error) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (!version || std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
        if (error)
            *error = std::string("OpenGL ES 3.0 is needed, got ") + (version ? version : "?");
        return false;
    }
    std::string renderer = reinterpret_cast<const char*>(
        glGetString(GL_RENDERER) ? glGetString(GL_RENDERER) : reinterpret_cast<const GLubyte*>(""));
    bool software = renderer.find("llvmpipe") != std::string::npos ||
                    renderer.find("softpipe") != std::string::npos ||
                    renderer.find("Software") != std::string::npos ||
                    renderer.find("SwiftShader") != std::string::npos;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(samples < 0 ? (software ? 0 : 4) : samples, static_cast<int>(maxSamples));
    if (!Link(kMeshVertex, kMeshFragment, meshProgram_.id, error) ||
        !Link(kSpriteVertex, kSpriteFragment, spriteProgram_.id, error) ||
        !Link(kUiVertex, kUiFragment, uiProgram_.id, error)) {
        return false;
    }
    // Every program is built now; the compiler's tables (megabytes) can go.
    glReleaseShaderCompiler();
    auto uniforms = [](Program& p, std::initializer_list<const char*> names) {
        for (const char* name : names)
            p.uniforms.push_back(glGetUniformLocation(p.id, name));
    };
    uniforms(meshProgram_, {"uViewProj", "uMode", "uLight", "uEye", "uSkins", "uShade",
                            "uShadeRect", "uShadeOffset", "uHasShade", "uBalls", "uBallCount"});
    uniforms(spriteProgram_, {"uViewProj"});
    uniforms(uiProgram_, {"uScreen", "uAtlasGrid", "uIcons", "uText"});
    glUseProgram(meshProgram_.id);
    glUniform1i(meshProgram_.uniforms[4], 0);
    glUniform1i(meshProgram_.uniforms[5], 1);
    glUseProgram(uiProgram_.id);
    glUniform1i(uiProgram_.uniforms[2], 0);
    glUniform1i(uiProgram_.uniforms[3], 1);
    glUseProgram(0);

    std::vector<float> v;
    std::vector<std::uint16_t> idx;
    CubeMesh(v, idx);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Cube)], v, idx);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Pillar)], v, idx);
    v.clear();
    idx.clear();
    TileMesh(v, idx);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Tile)], v, idx);
    v.clear();
    idx.clear();
    SphereMesh(v, idx);
    BuildMesh(meshes_[static_cast<int>(MeshKind::Sphere)], v, idx);

    // Sprites and UI quads share a unit quad; their instance layouts differ.
    const float spriteCorners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    const float uiCorners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    for (auto [mesh, corners, stride, attributes] :
         {std::tuple{&sprites_, spriteCorners, sizeof(SpriteInstance), 4},
          std::tuple{&uiQuads_, uiCorners, 12 * sizeof(float), 3}}) {
        glGenVertexArrays(1, &mesh->vao);
        glBindVertexArray(mesh->vao);
        glGenBuffers(1, &mesh->vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(spriteCorners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
        glGenBuffers(1, &mesh->instances);
        glBindBuffer(GL_ARRAY_BUFFER, mesh->instances);
        for (int i = 0; i < attributes; ++i) {
            auto location = static_cast<GLuint>(1 + i);
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                  Offset(static_cast<std::size_t>(i) * 4 * sizeof(float)));
            glVertexAttribDivisor(location, 1);
        }
        mesh->indexCount = 6;
    }
    glBindVertexArray(0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return glGetError() == GL_NO_ERROR || (error && (*error = "GL error during set-up", false));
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

void GlRenderer::UploadInstances(MeshBuffers& mesh, const void* data, std::size_t count,
                                 std::size_t stride) {
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    std::size_t bytes = count * stride;
    if (bytes > mesh.instanceCapacity) {
        mesh.instanceCapacity = std::max<std::size_t>(bytes, mesh.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GlRenderer::UpdateSkinLayers(const SceneFrame& scene, std::vector<MeshInstance>& spheres) {
    ++frameCounter_;
    auto upload = [this](int layer) {
        Pixels skin =
            MakeSkin(skinNames_[static_cast<std::size_t>(layer)], kSkinWidth, kSkinHeight);
        // Mipmaps made here: the driver's own generation is a slow first-use path on software
        // rasterisers.
        for (int level = 0;; ++level) {
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, skin.width, skin.height, 1,
                            GL_RGBA, GL_UNSIGNED_BYTE, skin.data.data());
            if (skin.width == 1 && skin.height == 1) break;
            skin = HalfSize(skin);
        }
    };
    auto allocate = [this, &upload](int layers) {
        if (skins_) glDeleteTextures(1, &skins_);
        glGenTextures(1, &skins_);
        glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
        int levels = 1 + static_cast<int>(std::floor(std::log2(kSkinWidth)));
        glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, kSkinWidth, kSkinHeight, layers);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        skinLayers_ = layers;
        skinNames_.resize(static_cast<std::size_t>(layers));
        skinUsed_.resize(static_cast<std::size_t>(layers), 0);
        for (int i = 0; i < layers; ++i) {
            if (!skinNames_[static_cast<std::size_t>(i)].empty()) upload(i);
        }
    };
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
                if (skinUsed_[static_cast<std::size_t>(l)] == frameCounter_) continue;
                if (layer < 0 || skinUsed_[static_cast<std::size_t>(l)] <
                                     skinUsed_[static_cast<std::size_t>(layer)]) {
                    layer = l;
                }
            }
            if (layer < 0) {
                layer = skinLayers_;
                allocate(std::max(2, skinLayers_ * 2));
            }
            glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
            skinNames_[static_cast<std::size_t>(layer)] = name;
            upload(layer);
        }
        skinUsed_[static_cast<std::size_t>(layer)] = frameCounter_;
        spheres[i].extra[0] = static_cast<float>(layer);
    }
}

void GlRenderer::UpdateWallShade(const WallShade& shade) {
    if (shade.width <= 0) return;
    if (!wallShade_) {
        glGenTextures(1, &wallShade_);
        glBindTexture(GL_TEXTURE_2D, wallShade_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (shade.key == wallShadeKey_) return;
    wallShadeKey_ = shade.key;
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, shade.width, shade.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 shade.texels.data());
    float unitsX = static_cast<float>(shade.width) / shade.texelsPerUnit;
    float unitsZ = static_cast<float>(shade.height) / shade.texelsPerUnit;
    wallShadeRect_ = {shade.originX, shade.originZ, 1.0f / unitsX, 1.0f / unitsZ};
}

void GlRenderer::DrawMeshes(const SceneFrame& scene) {
    glUseProgram(meshProgram_.id);
    const auto& u = meshProgram_.uniforms;
    glUniformMatrix4fv(u[0], 1, GL_FALSE, scene.viewProjection.m.data());
    engine::Vector3 light = kLightFrom * (1.0f / kLightFrom.Magnitude());
    glUniform3f(u[2], light.x, light.y, light.z);
    glUniform3f(u[3], scene.cameraPosition.x, scene.cameraPosition.y, scene.cameraPosition.z);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // World space is left-handed (x right, y up, z forward), which mirrors the meshes' winding.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    if (scene.floorShadeValid) {
        UpdateWallShade(scene.wallShade);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, wallShade_);
        glActiveTexture(GL_TEXTURE0);
        glUniform4f(u[6], wallShadeRect_[0], wallShadeRect_[1], wallShadeRect_[2],
                    wallShadeRect_[3]);
        // Shadows fall away from the light, by about the walls' height above the floor.
        constexpr float kCastLength = 0.38f;
        float towardsLight = kCastLength / std::max(light.y, 0.2f);
        glUniform2f(u[7], light.x * towardsLight * wallShadeRect_[2],
                    light.z * towardsLight * wallShadeRect_[3]);
        glUniform1f(u[8], 1);
    } else {
        glUniform1f(u[8], 0);
    }

    glUniform1i(u[10], static_cast<GLint>(scene.ballShadows.size()));
    if (!scene.ballShadows.empty()) {
        glUniform4fv(u[9], static_cast<GLsizei>(scene.ballShadows.size()),
                     scene.ballShadows.front().data());
    }

    for (int kind = 0; kind < kMeshKinds; ++kind) {
        const std::vector<MeshInstance>* instances = &scene.meshes[static_cast<std::size_t>(kind)];
        if (instances->empty()) continue;
        if (kind == static_cast<int>(MeshKind::Sphere)) {
            sphereScratch_ = *instances;
            UpdateSkinLayers(scene, sphereScratch_);
            instances = &sphereScratch_;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
        }
        if (kind == static_cast<int>(MeshKind::Tile)) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        MeshBuffers& mesh = meshes_[static_cast<std::size_t>(kind)];
        glBindVertexArray(mesh.vao);
        UploadInstances(mesh, instances->data(), instances->size(), sizeof(MeshInstance));
        glUniform1i(u[1], kind);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, Offset(0),
                                static_cast<GLsizei>(instances->size()));
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void GlRenderer::DrawSprites(const SceneFrame& scene) {
    if (scene.particles.empty()) return;
    glUseProgram(spriteProgram_.id);
    glUniformMatrix4fv(spriteProgram_.uniforms[0], 1, GL_FALSE, scene.viewProjection.m.data());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(sprites_.vao);
    UploadInstances(sprites_, scene.particles.data(), scene.particles.size(),
                    sizeof(SpriteInstance));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(scene.particles.size()));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GlRenderer::EnsureIcon(int slot) {
    if (!icons_) {
        glGenTextures(1, &icons_);
        glBindTexture(GL_TEXTURE_2D, icons_);
        std::vector<std::uint8_t> empty(
            static_cast<std::size_t>(kIconColumns * kIconCell) * kIconRows * kIconCell, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kIconColumns * kIconCell, kIconRows * kIconCell, 0,
                     GL_RED, GL_UNSIGNED_BYTE, empty.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (slot < 0 || slot >= kIconSlots || iconReady_[static_cast<std::size_t>(slot)]) return;
    iconReady_[static_cast<std::size_t>(slot)] = true;
    // Icons are drawn into the atlas the first time they are shown, not at start-up.
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(kIconCell) * kIconCell);
    IconSprite sprite{static_cast<Icon>(slot / 2), slot % 2 == 1};
    RasterIcon(sprite, kIconCell, cell.data(), kIconCell);
    glBindTexture(GL_TEXTURE_2D, icons_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, (slot % kIconColumns) * kIconCell,
                    (slot / kIconColumns) * kIconCell, kIconCell, kIconCell, GL_RED,
                    GL_UNSIGNED_BYTE, cell.data());
}

void GlRenderer::UploadText(TextImage& text) {
    if (text.texture) return;
    glGenTextures(1, &text.texture);
    glBindTexture(GL_TEXTURE_2D, text.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, text.width, text.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 text.coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    text.coverage.clear();
    text.coverage.shrink_to_fit();
}

void GlRenderer::ReleaseTexture(unsigned texture) {
    if (texture) glDeleteTextures(1, &texture);
}

void GlRenderer::DrawUi(const std::vector<UiQuad>& ui) {
    if (ui.empty()) return;
    uiScratch_.clear();
    uiScratch_.reserve(ui.size() * 12);
    bool anyIcon = false;
    for (const UiQuad& q : ui) {
        if (q.kind == UiQuadKind::Icon) {
            EnsureIcon(q.iconSlot);
            anyIcon = true;
        }
        if (q.kind == UiQuadKind::Text && q.text) UploadText(*q.text);
        uiScratch_.insert(uiScratch_.end(),
                          {q.x, q.y, q.width, q.height, q.color[0], q.color[1], q.color[2],
                           q.color[3], q.radius, q.softness, static_cast<float>(q.kind),
                           static_cast<float>(q.iconSlot)});
    }
    glUseProgram(uiProgram_.id);
    glUniform2f(uiProgram_.uniforms[0], static_cast<float>(viewWidth_),
                static_cast<float>(viewHeight_));
    glUniform2f(uiProgram_.uniforms[1], kIconColumns, kIconRows);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, anyIcon ? icons_ : 0);
    glBindVertexArray(uiQuads_.vao);
    UploadInstances(uiQuads_, uiScratch_.data(), ui.size(), 12 * sizeof(float));
    // One draw per run of quads that share a text texture; shapes and icons never break a run.
    constexpr GLsizei stride = 12 * sizeof(float);
    std::size_t start = 0;
    unsigned boundText = 0;
    auto flush = [&](std::size_t end) {
        if (end <= start) return;
        for (int i = 0; i < 3; ++i) {
            glVertexAttribPointer(
                static_cast<GLuint>(1 + i), 4, GL_FLOAT, GL_FALSE, stride,
                Offset(start * stride + static_cast<std::size_t>(i) * 4 * sizeof(float)));
        }
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(end - start));
        start = end;
    };
    for (std::size_t i = 0; i < ui.size(); ++i) {
        if (ui[i].kind != UiQuadKind::Text || !ui[i].text) continue;
        unsigned texture = ui[i].text->texture;
        if (texture == boundText) continue;
        if (boundText) flush(i);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
        boundText = texture;
    }
    flush(ui.size());
    glBindVertexArray(0);
}

void GlRenderer::DrawInto(unsigned framebuffer, const SceneFrame& scene,
                          const std::vector<UiQuad>& ui, int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
    bool resolve = framebuffer == 0 && samples_ > 0;
    glBindFramebuffer(GL_FRAMEBUFFER, resolve ? sceneFbo_ : framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(scene.clear.r, scene.clear.g, scene.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene.hasCamera) {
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
