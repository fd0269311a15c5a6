#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/gles/TextImage.h"
#include "engine/math/Matrix.h"

namespace backends {

// One mesh instance as the GPU reads it: the first three rows of the world matrix, the main
// colour, a second colour (a pillar's fog colour) and extras: x the skin layer (-1 none), y for
// walls the sides with no wall next to them (bits: +x, -x, +z, -z, then the diagonal corners
// +x+z, -x+z, +x-z, -x-z).
struct MeshInstance {
    std::array<float, 12> rows{};
    std::array<float, 4> color{};
    std::array<float, 4> color2{};
    std::array<float, 4> extra{-1, 0, 0, 0};
};

// A flat quad given by its centre and two half-axes, for particles. Corners are rounded by
// roundness (1 = a disc); softness blurs the edge toward the centre (1 = all soft).
struct SpriteInstance {
    std::array<float, 3> center{};
    float softness = 0;
    std::array<float, 3> axisX{};
    float roundness = 0;
    std::array<float, 3> axisY{};
    float unused = 0;
    std::array<float, 4> color{};
};

// How much the floor darkens near walls and in their shadow (0-255 for 0-1), so the maze reads
// as raised without real shadows. Texel (0,0) covers world (originX, originZ).
struct WallShade {
    static constexpr int kMaxSide = 256;
    float originX = 0;
    float originZ = 0;
    float texelsPerUnit = 8;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;
    std::uint64_t key = 0;  // changes whenever the walls move
};

enum class MeshKind { Cube = 0, Tile = 1, Sphere = 2, Pillar = 3 };
inline constexpr int kMeshKinds = 4;

// Everything the 3D pass draws this frame, gathered from the scene without touching GL.
// The game has one ball; a second would go without a shadow.
inline constexpr std::size_t kMaxBallShadows = 1;
// Floor darkening right beside a wall, and in a wall's full shadow.
inline constexpr float kNearShade = 0.14f;
inline constexpr float kCastShade = 0.16f;

struct SceneFrame {
    bool hasCamera = false;
    engine::Color clear{0, 0, 0, 1};
    engine::Mat4 viewProjection;
    engine::Vector3 cameraPosition;
    engine::Vector3 cameraRight{1, 0, 0};
    engine::Vector3 cameraUp{0, 1, 0};
    engine::Vector3 cameraForward{0, 0, 1};
    std::array<std::vector<MeshInstance>, kMeshKinds> meshes;
    std::vector<std::string> sphereSkins;  // texture name of each sphere instance, same order
    // Soft contact shadows the floor darkens under: x, z, radius, strength.
    std::vector<std::array<float, 4>> ballShadows;
    std::vector<SpriteInstance> particles;  // farthest from the camera first
    WallShade wallShade;
    bool floorShadeValid = false;
};

// The renderer keeps the wall map in a texture of this fixed size.
inline constexpr int kWallShadeSize = WallShade::kMaxSide;

inline constexpr float kNearPlane = 0.05f;
inline constexpr float kFarPlane = 400.0f;

// Direction the light comes from (towards it): above, a little in front and to the left.
inline constexpr engine::Vector3 kLightFrom{-0.35f, 1.0f, -0.55f};

enum class UiQuadKind { Shape = 0, Icon = 1, Text = 2 };

// One UI element to draw, in drawable pixels (origin bottom-left, y up), straight alpha.
struct UiQuad {
    float x = 0, y = 0, width = 0, height = 0;
    std::array<float, 4> color{1, 1, 1, 1};
    float radius = 0;    // Shape: corner radius in pixels
    float softness = 0;  // Shape: edge blur in pixels (drop shadows)
    UiQuadKind kind = UiQuadKind::Shape;
    int iconSlot = 0;           // Icon: slot in the icon atlas, see IconSlot
    TextImage* text = nullptr;  // Text
};

// The last quad that hides the whole view of this size (opaque, square-cornered, over all of it),
// if any: the 3D view and the quads before it need no drawing, and it is a plain clear.
std::optional<std::size_t> CoveringQuad(const std::vector<UiQuad>& quads, float width,
                                        float height);

}  // namespace backends
