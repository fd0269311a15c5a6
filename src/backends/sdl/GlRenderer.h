#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/sdl/SceneDraw.h"
#include "backends/sdl/Textures.h"
#include "backends/sdl/UiRenderer.h"

namespace backends {

// The only code that talks to OpenGL ES 3.0. Each mesh kind is one instanced draw.
// With multisampling the 3D view is drawn offscreen, resolved, the UI drawn over it and the result
// copied to the window. A software rasteriser gets no multisampling (it would cost it four times
// the fill, tens of megabytes and a slow first frame): everything goes straight to the window.
class GlRenderer {
  public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the GL context current. samples: MSAA samples wanted, 0 for none, negative to let
    // the renderer choose (4 on a GPU, none on a software rasteriser).
    bool Init(int samples, std::string* error);

    // Draws the 3D view and the UI for a window of this size in pixels.
    void DrawFrame(const SceneFrame& scene, const std::vector<UiQuad>& ui, int width, int height);
    // Puts the drawn frame into the window's back buffer (a copy when drawn offscreen).
    void BlitToWindow();
    // The frame these lists draw, as RGBA rows bottom to top: read back from the offscreen
    // frame, or drawn again when frames go straight to the window (into its back buffer when
    // the window still has the frame's size).
    bool Capture(const SceneFrame& scene, const std::vector<UiQuad>& ui, int width, int height,
                 bool windowSameSize, Pixels& out);

    void ReleaseTexture(unsigned texture);
    int Samples() const { return samples_; }
    std::string Description() const;

  private:
    struct MeshBuffers {
        unsigned vao = 0, vertices = 0, indices = 0, instances = 0;
        int indexCount = 0;
        std::size_t instanceCapacity = 0;
    };
    struct Program {
        unsigned id = 0;
        std::vector<int> uniforms;
    };

    void EnsureTargets(int width, int height);
    void DeleteTargets();
    void DrawInto(unsigned framebuffer, const SceneFrame& scene, const std::vector<UiQuad>& ui,
                  int width, int height);
    bool ReadPixels(unsigned framebuffer, int width, int height, Pixels& out) const;
    void DrawMeshes(const SceneFrame& scene);
    void DrawSprites(const SceneFrame& scene);
    void DrawUi(const std::vector<UiQuad>& ui);
    void BuildMesh(MeshBuffers& mesh, const std::vector<float>& vertices,
                   const std::vector<std::uint16_t>& indices);
    void UploadInstances(MeshBuffers& mesh, const void* data, std::size_t count,
                         std::size_t stride);
    void UpdateSkinLayers(const SceneFrame& scene, std::vector<MeshInstance>& spheres);
    void UpdateWallShade(const WallShade& shade);
    void EnsureIcon(int slot);
    void UploadText(TextImage& text);

    int samples_ = 0;
    int width_ = 0, height_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned frameFbo_ = 0, frameColor_ = 0;
    int viewWidth_ = 1, viewHeight_ = 1;

    Program meshProgram_, spriteProgram_, uiProgram_;
    std::array<MeshBuffers, kMeshKinds> meshes_{};
    MeshBuffers sprites_, uiQuads_;
    std::vector<MeshInstance> sphereScratch_;
    std::vector<float> uiScratch_;

    // Ball skins live in one texture array so every sphere is still a single draw.
    unsigned skins_ = 0;
    int skinLayers_ = 0;
    std::vector<std::string> skinNames_;
    std::vector<std::uint64_t> skinUsed_;
    std::uint64_t frameCounter_ = 0;

    unsigned wallShade_ = 0;
    std::uint64_t wallShadeKey_ = 0;
    std::array<float, 4> wallShadeRect_{};

    unsigned icons_ = 0;
    std::array<bool, kIconSlots> iconReady_{};
};

}  // namespace backends
