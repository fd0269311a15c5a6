#pragma once

#include <array>
#include <vector>

#include "backends/gles/TextImage.h"
#include "engine/render/Frame.h"

namespace backends {

// One mesh instance as the GPU reads it: the first three rows of the world matrix, the main
// colour, a second colour (the fog colour) and extras: x the skin layer (-1 none), y the open
// sides of a bevelled block (see engine::FrameMesh::openSides), z 1 for a bevelled block: a
// block of the unit grid, whose sides that are not open meet a neighbour's.
struct MeshInstance {
    std::array<float, 12> rows{};
    std::array<float, 4> color{};
    std::array<float, 4> color2{};
    std::array<float, 4> extra{-1, 0, 0, 0};
};

// Instances are drawn grouped by engine::Mesh, one draw per mesh.
inline constexpr int kMeshKinds = 4;

// The renderer keeps the floor shade in a texture of this fixed size.
inline constexpr int kFloorShadeSize = engine::FloorShade::kMaxSide;

enum class UiQuadKind { Shape = 0, Icon = 1, Text = 2 };

// One UI element to draw, in drawable pixels (origin bottom-left, y up), straight alpha.
struct UiQuad {
    float x = 0, y = 0, width = 0, height = 0;
    std::array<float, 4> color{1, 1, 1, 1};
    float radius = 0;    // Shape: corner radius in pixels
    float softness = 0;  // Shape: edge blur in pixels (drop shadows)
    float outline = 0;   // Shape: pixels of the edge drawn; 0 fills it
    UiQuadKind kind = UiQuadKind::Shape;
    int iconSlot = 0;           // Icon: slot in the icon atlas, see IconSlot
    TextImage* text = nullptr;  // Text
};

// Where the pictures of text come from: the platform's font renderer.
class TextImages {
public:
    virtual ~TextImages() = default;
    // The run rendered at its pixel size, or nullptr when there is nothing to draw or no font.
    // Stays valid until the end of the frame.
    virtual TextImage* Get(const engine::TextRun& run) = 0;
};

// The frame's UI as quads to draw, from its covering item on (that item then comes first), each
// text placed in its rectangle by its rendered size: aligned across, centred up and down, on
// whole pixels when unscaled.
void BuildUiQuads(const engine::Frame& frame, TextImages& text, std::vector<UiQuad>& out);

}  // namespace backends
