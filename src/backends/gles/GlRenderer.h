#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "backends/gles/DepthSlices.h"
#include "backends/gles/DrawList.h"
#include "backends/gles/Meshes.h"
#include "backends/gles/ProgramCache.h"
#include "backends/gles/ShelfPacker.h"
#include "backends/gles/SkinLayers.h"
#include "backends/gles/Textures.h"
#include "backends/gles/UiCover.h"

namespace backends {

// The only code that talks to OpenGL ES 3.0 (and so WebGL 2): it keeps to the 3.0 core, plus
// program binaries kept on disk where ROLLPAINT_GLES_PROGRAM_BINARIES is defined and the driver
// offers them, and parallel compilation where the driver has it.
//
// A software rasteriser compiles machine code for every distinct combination of program, vertex
// layout, render state and texture shapes it meets, at about a tenth of a second each with a cold
// shader cache, and then runs every branch of a program for every pixel. So the first frames use
// one general program that draws everything in one fixed render state, which keeps start-up to a
// single compiled variant; from the second frame on, one program per draw kind (walls, tiles,
// balls, base blocks, particles, UI shapes, UI glyphs) is built in the background, and each
// replaces the general program for its draws as soon as it is ready, one a frame, with the
// render state that kind needs. Each mesh kind, the particles and each run of UI quads are one
// instanced draw apiece; the textures sampled never change shape.
//
// With multisampling (GPUs only: on a software rasteriser it costs four times the fill, tens of
// megabytes and a slow first frame) the 3D view is drawn offscreen, resolved, the UI drawn over
// it and the result copied to the window. Otherwise everything goes straight to the window.
class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Looks up a GL extension function by name (the window system's GetProcAddress).
    using ProcLoader = void* (*)(const char* name);

    // Every icon's atlas cell, read from cacheDir where an earlier start kept them, else drawn
    // (and kept there; empty: always drawn). Start it on a worker before the GL context exists.
    static std::vector<std::uint8_t> Icons(const std::filesystem::path& cacheDir);

    // Needs the GL context current. samples: MSAA samples wanted, 0 for none, negative to let
    // the renderer choose (4 on a GPU, none on a software rasteriser). The general program
    // builds on the driver's own threads where it can, so set-up continues meanwhile; a build
    // failure shows with the first frame. icons: the result of Icons, if started.
    // shaderCacheDir: where built programs are kept as driver binaries, so later starts skip
    // compiling them (empty: none kept), and the icons' cache dir for Icons when the atlas is
    // remade.
    bool Init(int samples, ProcLoader loader, std::future<std::vector<std::uint8_t>> icons,
              std::filesystem::path shaderCacheDir, std::string* error);

    // Draws nothing, in the state every draw of the first frame has: the driver generates the
    // machine code those draws need now rather than in the first frame. It can run on another
    // thread, with the context current there, while the first frame is being built.
    void WarmUp();

    // Makes ahead what the frame's draw would otherwise make first without touching GL: the
    // pixels of ball skins the texture lacks. Needs no context and touches nothing WarmUp does,
    // so it can run while the warm-up holds the context.
    void Prepare(const engine::Frame& frame);

    // Draws the frame's 3D view and the UI quads made from it (see BuildUiQuads) for a window
    // of this size in pixels.
    void DrawFrame(const engine::Frame& frame, const std::vector<UiQuad>& ui, int width,
                   int height);
    // Puts the drawn frame into the window's back buffer (a copy when drawn offscreen).
    void BlitToWindow();
    // The frame these lists draw, as RGBA rows bottom to top: read back from the offscreen
    // frame, or drawn again when frames go straight to the window (into its back buffer when
    // the window still has the frame's size).
    bool Capture(const engine::Frame& frame, const std::vector<UiQuad>& ui, int width, int height,
                 bool windowSameSize, Pixels& out);

    int Samples() const { return samples_; }
    // Whether every draw kind is drawn by its own program now, the general one gone.
    bool DrawKindProgramsInUse() const { return nextPass_ == kPasses && general_.id == 0; }
    std::string Description() const;

private:
    struct MeshBuffers {
        unsigned vao = 0, vertices = 0, indices = 0, instances = 0;
        int indexCount = 0;
        std::size_t instanceCapacity = 0;
    };
    // One record of the shared instance layout: six vec4s, read as a mesh instance, a particle
    // or a UI quad depending on the draw.
    using InstanceRecord = std::array<float, 24>;
    struct Program {
        enum class State { Unbuilt, Building, Ready, Failed };
        unsigned id = 0;
        State state = State::Unbuilt;
        std::vector<int> uniforms;
        std::uint64_t key = 0;  // names its cached binary: driver and sources
        bool cached = false;    // loaded from the cache rather than compiled
    };
    // The draw kinds that get a program of their own: the four mesh kinds, particles, UI
    // shapes and UI glyphs.
    static constexpr int kPasses = 7;
    // What every program in a frame is given, whichever draws first.
    struct FrameUniforms {
        std::array<float, 16> viewProj{};
        std::array<float, 3> light{}, eye{};
        std::array<float, 4> shadeRect{}, ball{};
        std::array<float, 2> screen{};
    };

    void StartProgram(Program& program, int mode, int shapeKind);
    bool LoadCachedProgram(Program& program);
    void SaveCachedProgram(const Program& program);
    bool FinishProgram(Program& program);
    void BuildPassPrograms();
    const Program* ProgramFor(int pass) const;
    bool Use(int pass);
    // The render state and framebuffer every frame's draws start from.
    void SetDrawState(unsigned framebuffer, int width, int height);
    void BindTextures();
    void EnsureTargets(int width, int height);
    void DeleteTargets();
    void DrawInto(unsigned framebuffer, const engine::Frame& frame, const std::vector<UiQuad>& ui,
                  int width, int height);
    bool ReadPixels(unsigned framebuffer, int width, int height, Pixels& out) const;
    void GroupMeshes(const engine::Frame& frame);
    void DrawMeshes(const engine::Frame& frame);
    void DrawSprites(const engine::Frame& frame);
    // Puts the frame's texts and, when it shows any, the icons into the atlas.
    void FillAtlas(std::span<const UiQuad> ui);
    void DrawUi(std::span<const UiQuad> ui);
    void Upload(MeshBuffers& mesh, const void* data, std::size_t count);
    void DrawRange(const MeshBuffers& mesh, std::size_t first, std::size_t count);
    void BuildMesh(MeshBuffers& mesh, const MeshData& data);
    void AllocateSkins(int layers);
    void UploadSkin(int layer);
    void UpdateFloorShade(const engine::FloorShade& shade);
    void AllocateAtlas(int width, int height);
    void EnsureIcons();
    bool PlaceText(TextImage& text);
    bool PlaceTexts(std::span<const UiQuad> ui);

    int samples_ = 0;
    int width_ = 0, height_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned frameFbo_ = 0, frameColor_ = 0;
    int viewWidth_ = 1, viewHeight_ = 1;
    DepthSlices depthSlices_{false};

    bool parallelCompile_ = false;
    ProgramCache programCache_{{}};  // keeps nothing when the driver cannot hand out binaries
    std::string driver_;             // renderer and version: binaries are only theirs
    Program general_;
    std::array<Program, kPasses> passes_{};
    int nextPass_ = 0;             // the draw-kind program to take into use next
    bool heapToGiveBack_ = false;  // a program was taken into use, so its first draw compiled
    std::uint64_t framesDrawn_ = 0;
    FrameUniforms frameUniforms_;
    std::array<MeshBuffers, kMeshKinds> meshes_{};
    MeshBuffers particles_, uiQuads_;  // the tile's quad, each with its own instances
    std::array<std::vector<MeshInstance>, kMeshKinds> meshScratch_;  // this frame's, by mesh
    std::vector<InstanceRecord> scratch_;
    std::vector<PixelRect> shapeParts_;  // of one UI shape, see VisibleParts

    // Ball skins live in one texture array so every sphere is still a single draw.
    unsigned skins_ = 0;
    int textureLayers_ = 0;  // layers the texture array has now
    SkinLayers skinLayers_{2};
    // Skins Prepare made for the next frame, by name, each with its mipmaps (largest first).
    std::map<std::string, std::vector<Pixels>> preparedSkins_;

    unsigned wallShade_ = 0;
    std::uint64_t wallShadeKey_ = 0;
    std::array<float, 4> wallShadeRect_{};

    // Icons (distance fields) and text (coverage) share one atlas: icons in fixed cells along
    // the bottom, text packed on shelves above, repacked when full. It starts half as tall as it
    // is wide, room for the texts a screen of a phone's size shows, and grows when a frame's
    // texts do not fit.
    unsigned atlas_ = 0;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    bool iconsPlaced_ = false;
    std::future<std::vector<std::uint8_t>> iconsDrawing_;
    std::filesystem::path iconCacheDir_;
    ShelfPacker textPacker_;
    std::uint64_t atlasGeneration_ = 1;
};

}  // namespace backends
