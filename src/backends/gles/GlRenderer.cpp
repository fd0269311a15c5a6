#include "backends/gles/GlRenderer.h"

#include <GLES3/gl3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "backends/gles/IconCache.h"
#include "backends/gles/Meshes.h"
#include "backends/gles/Shaders.h"
#include "engine/services/Log.h"

namespace backends {
namespace {

// Enough for a ball a few hundred pixels wide; more only costs start-up time and memory.
constexpr int kSkinWidth = 256;
constexpr int kSkinHeight = 128;
constexpr int kIconCell = 96;
constexpr int kIconColumns = 10;
constexpr int kIconRows = (kIconSlots + kIconColumns - 1) / kIconColumns;
// Wide enough for a row of icon cells.
constexpr int kAtlasWidth = 1024;
constexpr int kFirstAtlasHeight = 512;
constexpr int kMaxAtlasSize = 2048;

// A skin's pixels with every mipmap level down to one texel. Mipmaps are made here: the driver's
// own generation is a slow first-use path on software rasterisers.
std::vector<Pixels> SkinLevels(const std::string& name) {
    std::vector<Pixels> levels{MakeSkin(name, kSkinWidth, kSkinHeight)};
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(HalfSize(levels.back()));
    }
    return levels;
}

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
#ifdef ROLLPAINT_GLES_PROGRAM_BINARIES
    if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
    (void)retrievable;
#endif
    glLinkProgram(program);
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

// Hands the heap's free pages back to the system: a compile frees megabytes of scratch, which
// would otherwise stay resident under what is allocated after it.
void GiveBackHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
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

void GlRenderer::BuildMesh(MeshBuffers& mesh, const MeshData& data) {
    const std::vector<float>& vertices = data.vertices;
    const std::vector<std::uint16_t>& indices = data.indices;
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

std::vector<std::uint8_t> GlRenderer::Icons(const std::filesystem::path& cacheDir) {
    return IconCache(cacheDir).Cells(kIconCell);
}

bool GlRenderer::Init(int samples, ProcLoader loader, std::future<std::vector<std::uint8_t>> icons,
                      std::filesystem::path shaderCacheDir, std::string* error) {
    iconsDrawing_ = std::move(icons);
    iconCacheDir_ = shaderCacheDir;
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
    // Multisampled targets have their depth discarded after each frame.
    depthSlices_ = DepthSlices(software && samples_ == 0);

    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (loader && extensions && std::strstr(extensions, "GL_KHR_parallel_shader_compile")) {
        using MaxThreads = void (*)(GLuint);
        if (auto set = reinterpret_cast<MaxThreads>(loader("glMaxShaderCompilerThreadsKHR"))) {
            set(0xFFFFFFFFu);  // as many as the driver likes
            parallelCompile_ = true;
        }
    }
#ifdef ROLLPAINT_GLES_PROGRAM_BINARIES
    GLint binaryFormats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
    if (binaryFormats > 0) programCache_ = ProgramCache(std::move(shaderCacheDir));
#endif
    driver_ = renderer + "|" + version;
    StartProgram(general_, -1, -1);
    if (!general_.cached) {
        // The compiler's tables (megabytes) go now, before the rest of start-up piles up above
        // them on the heap; the draw-kind programs make them once more.
        glReleaseShaderCompiler();
        GiveBackHeap();
    }

    BuildMesh(meshes_[static_cast<int>(engine::Mesh::Cube)], BoxMesh(true));
    BuildMesh(meshes_[static_cast<int>(engine::Mesh::Pillar)], BoxMesh(false));
    MeshData quad = TileMesh();
    BuildMesh(meshes_[static_cast<int>(engine::Mesh::Tile)], quad);
    BuildMesh(particles_, quad);
    BuildMesh(uiQuads_, quad);
    BuildMesh(meshes_[static_cast<int>(engine::Mesh::Sphere)], SphereMesh());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Every texture exists from the start with its final shape, so the first frame and every
    // later one sample the same kinds of texture (see the class comment).
    AllocateSkins(2);
    glGenTextures(1, &wallShade_);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    std::vector<std::uint8_t> empty(static_cast<std::size_t>(kFloorShadeSize) * kFloorShadeSize, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kFloorShadeSize, kFloorShadeSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, empty.data());
    SetSampling(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    AllocateAtlas(kAtlasWidth, kFirstAtlasHeight);
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "GL error during set-up";
        return false;
    }
    return true;
}

void GlRenderer::StartProgram(Program& program, int mode, int shapeKind) {
    program.key = ProgramCache::Key(driver_, ShaderSource(false, mode, shapeKind),
                                    ShaderSource(true, mode, shapeKind));
    program.state = Program::State::Building;
    program.cached = LoadCachedProgram(program);
    if (!program.cached) program.id = CompileProgram(mode, shapeKind, programCache_.Enabled());
}

#ifdef ROLLPAINT_GLES_PROGRAM_BINARIES
bool GlRenderer::LoadCachedProgram(Program& program) {
    std::optional<ProgramCache::Binary> binary = programCache_.Load(program.key);
    if (!binary) return false;
    unsigned id = glCreateProgram();
    glProgramBinary(id, binary->format, binary->bytes.data(),
                    static_cast<GLsizei>(binary->bytes.size()));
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
    if (!programCache_.Enabled() || program.cached) return;
    GLint length = 0;
    glGetProgramiv(program.id, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    ProgramCache::Binary binary;
    binary.bytes.resize(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program.id, length, &written, &format, binary.bytes.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return;
    binary.format = format;
    binary.bytes.resize(static_cast<std::size_t>(written));
    programCache_.Save(program.key, binary);
}
#else
bool GlRenderer::LoadCachedProgram(Program&) { return false; }
void GlRenderer::SaveCachedProgram(const Program&) {}
#endif

bool GlRenderer::FinishProgram(Program& program) {
    if (program.state != Program::State::Building) return program.state == Program::State::Ready;
    GLint linked = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (&program == &general_) {
            engine::Log::Error("the shaders did not build; nothing but the background is drawn: " +
                               ProgramLog(program.id));
        } else {
            engine::Log::Error(
                "a draw-kind shader did not build; the general one draws its part: " +
                ProgramLog(program.id));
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
    heapToGiveBack_ = true;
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
    textureLayers_ = layers;
    for (int i = 0; i < layers; ++i) {
        if (!skinLayers_.NameOf(i).empty()) UploadSkin(i);
    }
}

void GlRenderer::Prepare(const engine::Frame& frame) {
    // A full-screen panel hides the meshes: none is drawn (see DrawInto).
    if (!frame.camera.present || frame.coveringItem) return;
    for (const engine::FrameMesh& mesh : frame.meshes) {
        if (mesh.mesh != engine::Mesh::Sphere || mesh.skin.empty()) continue;
        if (skinLayers_.Holds(mesh.skin) || preparedSkins_.count(mesh.skin)) continue;
        preparedSkins_.emplace(mesh.skin, SkinLevels(mesh.skin));
    }
}

void GlRenderer::UploadSkin(int layer) {
    const std::string& name = skinLayers_.NameOf(layer);
    std::vector<Pixels> levels;
    if (auto prepared = preparedSkins_.find(name); prepared != preparedSkins_.end()) {
        levels = std::move(prepared->second);
        preparedSkins_.erase(prepared);
    } else {
        levels = SkinLevels(name);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const Pixels& skin = levels[level];
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(level), 0, 0, layer, skin.width,
                        skin.height, 1, GL_RGBA, GL_UNSIGNED_BYTE, skin.data.data());
    }
}

void GlRenderer::GroupMeshes(const engine::Frame& frame) {
    for (auto& list : meshScratch_) list.clear();
    skinLayers_.BeginFrame();
    for (const engine::FrameMesh& mesh : frame.meshes) {
        MeshInstance instance;
        instance.rows = mesh.world;
        instance.color = {mesh.color.r, mesh.color.g, mesh.color.b, mesh.color.a};
        instance.color2 = {mesh.fogColor.r, mesh.fogColor.g, mesh.fogColor.b, mesh.fogColor.a};
        instance.extra[1] = static_cast<float>(mesh.openSides);
        instance.extra[2] = mesh.bevel ? 1.0f : 0.0f;
        // Only the balls' program reads a skin.
        if (mesh.mesh == engine::Mesh::Sphere && !mesh.skin.empty()) {
            SkinLayers::Slot slot = skinLayers_.Acquire(mesh.skin);
            if (skinLayers_.Layers() != textureLayers_) {
                AllocateSkins(skinLayers_.Layers());
            } else if (slot.fresh) {
                UploadSkin(slot.layer);
            }
            instance.extra[0] = static_cast<float>(slot.layer);
        }
        meshScratch_[static_cast<std::size_t>(mesh.mesh)].push_back(instance);
    }
}

void GlRenderer::UpdateFloorShade(const engine::FloorShade& shade) {
    if (shade.width <= 0 || shade.key == wallShadeKey_) return;
    wallShadeKey_ = shade.key;
    // The map fills a corner of a texture of fixed size; the rest stays clear.
    int w = std::min(shade.width, kFloorShadeSize), h = std::min(shade.height, kFloorShadeSize);
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(kFloorShadeSize) * kFloorShadeSize,
                                     0);
    for (int y = 0; y < h; ++y) {
        std::memcpy(&texels[static_cast<std::size_t>(y) * kFloorShadeSize],
                    &shade.texels[static_cast<std::size_t>(y) * shade.width],
                    static_cast<std::size_t>(w));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFloorShadeSize, kFloorShadeSize, GL_RED,
                    GL_UNSIGNED_BYTE, texels.data());
    float units = static_cast<float>(kFloorShadeSize) / shade.texelsPerUnit;
    wallShadeRect_ = {shade.originX, shade.originZ, 1.0f / units, 1.0f / units};
}

void GlRenderer::DrawMeshes(const engine::Frame& frame) {
    FrameUniforms& f = frameUniforms_;
    if (frame.floorShade.width > 0) {
        UpdateFloorShade(frame.floorShade);
        f.shadeRect = wallShadeRect_;
    } else {
        // Every point reads the map's first texel, which lies in its clear margin.
        f.shadeRect = {0, 0, 0, 0};
    }
    // The floor's program has room for one contact shadow.
    if (frame.shadows.empty()) {
        f.ball = {0, 0, 1, 0};
    } else {
        const engine::ContactShadow& shadow = frame.shadows.front();
        f.ball = {shadow.x, shadow.z, shadow.radius, shadow.strength};
    }

    GroupMeshes(frame);
    // Walls and tiles first: what they hide (most of the base blocks) then fails the depth test
    // before any shading.
    for (int kind : {kWalls, kTiles, kBalls, kPillars}) {
        const std::vector<MeshInstance>& instances = meshScratch_[static_cast<std::size_t>(kind)];
        if (instances.empty() || !Use(kind)) continue;
        MeshBuffers& mesh = meshes_[static_cast<std::size_t>(kind)];
        Upload(mesh, instances.data(), instances.size());
        DrawRange(mesh, 0, instances.size());
    }
}

void GlRenderer::DrawSprites(const engine::Frame& frame) {
    if (frame.particles.empty() || !Use(kSpritePass)) return;
    scratch_.resize(frame.particles.size());
    for (std::size_t i = 0; i < frame.particles.size(); ++i) {
        const engine::Sprite& s = frame.particles[i];
        scratch_[i] = {s.center[0], s.center[1], s.center[2], s.softness, s.axisX[0], s.axisX[1],
                       s.axisX[2],  s.roundness, s.axisY[0],  s.axisY[1], s.axisY[2], 0,
                       s.color[0],  s.color[1],  s.color[2],  s.color[3]};
    }
    Upload(particles_, scratch_.data(), scratch_.size());
    DrawRange(particles_, 0, scratch_.size());
}

void GlRenderer::AllocateAtlas(int width, int height) {
    if (atlas_) glDeleteTextures(1, &atlas_);
    glGenTextures(1, &atlas_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    std::vector<std::uint8_t> empty(static_cast<std::size_t>(width) * height, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    SetSampling(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
    atlasWidth_ = width;
    atlasHeight_ = height;
    iconsPlaced_ = false;
    textPacker_.Reset(width, height, kIconRows * kIconCell);
    ++atlasGeneration_;
}

void GlRenderer::EnsureIcons() {
    if (iconsPlaced_) return;
    iconsPlaced_ = true;
    // All of them at once, from the cells a worker read or drew during start-up (read or drawn
    // here again after the atlas is remade), which can then go.
    std::vector<std::uint8_t> cells =
        iconsDrawing_.valid() ? iconsDrawing_.get() : Icons(iconCacheDir_);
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
    std::optional<ShelfPacker::Spot> spot = textPacker_.Place(text.width + 2, text.height + 2);
    if (!spot) return false;
    text.atlasX = spot->x + 1;
    text.atlasY = spot->y + 1;
    text.atlasGeneration = atlasGeneration_;
    text.ink = InkBox(text);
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

void GlRenderer::FillAtlas(std::span<const UiQuad> ui) {
    if (!PlaceTexts(ui)) {
        // Full: start the shelves again with only this frame's texts, in a larger atlas if
        // even they do not fit.
        textPacker_.Reset(atlasWidth_, atlasHeight_, kIconRows * kIconCell);
        ++atlasGeneration_;
        // Taller first, then both ways: every size stays a power of two, so sampling it
        // needs no other compiled code.
        while (!PlaceTexts(ui) && atlasHeight_ < kMaxAtlasSize) {
            if (atlasHeight_ < atlasWidth_) {
                AllocateAtlas(atlasWidth_, atlasHeight_ * 2);
            } else {
                AllocateAtlas(atlasWidth_ * 2, atlasHeight_ * 2);
            }
        }
    }
    if (std::any_of(ui.begin(), ui.end(),
                    [](const UiQuad& q) { return q.kind == UiQuadKind::Icon; })) {
        EnsureIcons();
    }
}

void GlRenderer::DrawUi(std::span<const UiQuad> ui) {
    if (ui.empty()) return;
    scratch_.clear();
    scratch_.reserve(ui.size());
    const float atlasWidth = static_cast<float>(atlasWidth_);
    const float atlasHeight = static_cast<float>(atlasHeight_);
    for (std::size_t i = 0; i < ui.size(); ++i) {
        const UiQuad& q = ui[i];
        std::array<float, 4> rect{q.x, q.y, q.width, q.height}, uv{0, 0, 0, 0};
        auto push = [&](const PixelRect& last) {
            scratch_.push_back({rect[0], rect[1], rect[2], rect[3], q.color[0], q.color[1],
                                q.color[2], q.color[3], q.radius, q.softness,
                                static_cast<float>(q.kind), q.outline, last[0], last[1], last[2],
                                last[3]});
        };
        if (q.kind == UiQuadKind::Shape) {
            // A quad for each part that shows.
            shapeParts_.clear();
            VisibleParts(ui, i, shapeParts_);
            for (const PixelRect& part : shapeParts_) push(part);
            continue;
        }
        if (q.kind == UiQuadKind::Icon) {
            float x = static_cast<float>((q.iconSlot % kIconColumns) * kIconCell);
            float y = static_cast<float>((q.iconSlot / kIconColumns) * kIconCell);
            uv = {x / atlasWidth, y / atlasHeight, (x + kIconCell) / atlasWidth,
                  (y + kIconCell) / atlasHeight};
        } else if (q.kind == UiQuadKind::Text) {
            if (!q.text || q.text->atlasGeneration != atlasGeneration_) continue;  // too big
            // Only the ink is drawn: the rest of the text's quad has no coverage.
            const TextImage& t = *q.text;
            if (t.ink[2] == 0) continue;
            float sx = q.width / static_cast<float>(t.width);
            float sy = q.height / static_cast<float>(t.height);
            rect = {q.x + static_cast<float>(t.ink[0]) * sx,
                    q.y + static_cast<float>(t.ink[1]) * sy, static_cast<float>(t.ink[2]) * sx,
                    static_cast<float>(t.ink[3]) * sy};
            float x = static_cast<float>(t.atlasX + t.ink[0]);
            float y = static_cast<float>(t.atlasY + t.ink[1]);
            uv = {x / atlasWidth, y / atlasHeight, (x + static_cast<float>(t.ink[2])) / atlasWidth,
                  (y + static_cast<float>(t.ink[3])) / atlasHeight};
        }
        push(uv);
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

void GlRenderer::SetDrawState(unsigned framebuffer, int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World space is left-handed (x right, y up, z forward), which mirrors the meshes' winding.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

void GlRenderer::BindTextures() {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skins_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, wallShade_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlas_);
}

void GlRenderer::DrawInto(unsigned framebuffer, const engine::Frame& frame,
                          const std::vector<UiQuad>& ui, int width, int height) {
    bool resolve = framebuffer == 0 && samples_ > 0;
    SetDrawState(resolve ? sceneFbo_ : framebuffer, width, height);
    // What a full-screen panel hides is not drawn at all (the quads start at it), and the panel
    // itself is the clear.
    bool cover = frame.coveringItem && !ui.empty();
    std::span<const UiQuad> overlay = std::span(ui).subspan(cover ? 1 : 0);
    // Before anything of the frame is drawn: an upload into a texture that queued draws sample
    // makes the driver finish those draws first.
    FillAtlas(overlay);
    if (cover) {
        const std::array<float, 4>& c = ui.front().color;
        glClearColor(c[0], c[1], c[2], 1);
    } else {
        const engine::Color& c = frame.camera.clear;
        glClearColor(c.r, c.g, c.b, 1);
    }
    DepthSlices::Range depth = depthSlices_.Next(resolve ? sceneFbo_ : framebuffer, width, height);
    glDepthRangef(depth.nearest, depth.farthest);
    glClear(GL_COLOR_BUFFER_BIT | (depth.clear ? GL_DEPTH_BUFFER_BIT : 0));
    if (!FinishProgram(general_) && general_.state == Program::State::Failed) return;
    BindTextures();
    if (frame.camera.present && !cover) {
        FrameUniforms& f = frameUniforms_;
        const engine::FrameCamera& camera = frame.camera;
        std::copy(camera.viewProjection.m.begin(), camera.viewProjection.m.end(),
                  f.viewProj.begin());
        engine::Vector3 light = engine::kLightFrom * (1.0f / engine::kLightFrom.Magnitude());
        f.light = {light.x, light.y, light.z};
        f.eye = {camera.position.x, camera.position.y, camera.position.z};
        DrawMeshes(frame);
        DrawSprites(frame);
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
    DrawUi(overlay);
    glBindVertexArray(0);
}

void GlRenderer::WarmUp() {
    // Multisampling means a GPU, whose drivers generate a program's code as it links.
    if (samples_ > 0) return;
    SetDrawState(0, 1, 1);
    if (!FinishProgram(general_)) return;
    BindTextures();
    // Clear, so every pixel of it is discarded; not waited for, as it draws nothing.
    UiQuad nothing;
    nothing.width = nothing.height = 1;
    nothing.color = {0, 0, 0, 0};
    DrawUi(std::span(&nothing, 1));
    glBindVertexArray(0);
    // The draw compiled the program's machine code; its scratch goes before the first frame.
    GiveBackHeap();
}

void GlRenderer::DrawFrame(const engine::Frame& frame, const std::vector<UiQuad>& ui, int width,
                           int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (samples_ > 0) EnsureTargets(width, height);
    // A program's first draw compiles its machine code; that compile's scratch goes before the
    // next program's, so the compiles do not pile up.
    if (heapToGiveBack_) {
        GiveBackHeap();
        heapToGiveBack_ = false;
    }
    // The first frame is drawn by the general program alone, so it comes up quickly.
    if (framesDrawn_++ > 0) BuildPassPrograms();
    DrawInto(0, frame, ui, width, height);
    // What was made for this frame and not drawn goes with it.
    preparedSkins_.clear();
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

bool GlRenderer::Capture(const engine::Frame& frame, const std::vector<UiQuad>& ui, int width,
                         int height, bool windowSameSize, Pixels& out) {
    if (samples_ > 0 && frameFbo_) return ReadPixels(frameFbo_, width_, height_, out);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (windowSameSize) {
        // Drawn again into the window's back buffer, which is not shown until the next frame
        // replaces it anyway. Same target format, so the driver compiles nothing new.
        DrawInto(0, frame, ui, width, height);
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
        DrawInto(fbo, frame, ui, width, height);
        ok = ReadPixels(fbo, width, height, out);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    depthSlices_.Forget();
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    return ok;
}

}  // namespace backends
