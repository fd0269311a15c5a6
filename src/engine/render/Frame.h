#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Matrix.h"
#include "engine/render/Icons.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Rect.h"

namespace engine {

// What a backend draws and plays for one frame, built by the engine from the scene once per
// frame (see FrameBuilder). Plain data: a backend reads it and never sees the scene.

// Where the light comes from (towards it): above, a little in front and to the left.
inline constexpr Vector3 kLightFrom{-0.35f, 1.0f, -0.55f};
// Nothing comes within several units of the camera, and depth precision grows with the near
// plane's distance, which a renderer may spend on reusing the depth buffer across frames.
inline constexpr float kNearPlane = 1.0f;
inline constexpr float kFarPlane = 400.0f;

struct FrameCamera {
    bool present = false;  // no camera: nothing 3D is drawn
    Color clear{0, 0, 0, 1};
    Mat4 viewProjection;
    Vector3 position;
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
    Vector3 forward{0, 0, 1};
};

// One mesh drawn at a world matrix, with the roles its renderer was given in content.
struct FrameMesh {
    Mesh mesh = Mesh::Cube;
    // The first three rows of the local-to-world matrix, row by row.
    std::array<float, 12> world{};
    Color color = Color::White();
    // fog: the colour the mesh fades into as it goes down.
    Color fogColor = Color::White();
    std::string skin;  // a skin texture name, empty for none
    bool bevel = false;
    bool castsShadow = false;
    bool fog = false;
    // bevel: which sides have no bevelled neighbour on the unit grid (bits +x, -x, +z, -z, then
    // the diagonal corners +x+z, -x+z, +x-z, -x-z); only those get a bevelled edge.
    std::uint8_t openSides = 0;

    Vector3 Position() const { return {world[3], world[7], world[11]}; }
};

// A soft round shadow on the floor under a mesh that casts one: centre x, z, radius, strength.
struct ContactShadow {
    float x = 0, z = 0, radius = 0, strength = 0;
};

// How much the floor darkens near bevelled blocks and in their shadow (0-255 for 0-1), so they
// read as raised without real shadows. Texel (0,0) covers world (originX, originZ).
struct FloorShade {
    static constexpr int kMaxSide = 256;
    float originX = 0;
    float originZ = 0;
    float texelsPerUnit = 8;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;
    std::uint64_t key = 0;  // changes whenever the blocks move
};

// One particle: a flat quad given by its centre and two half-axes. Corners are rounded by
// roundness (1 = a disc); softness blurs the edge toward the centre (1 = all soft).
struct Sprite {
    std::array<float, 3> center{};
    float softness = 0;
    std::array<float, 3> axisX{};
    float roundness = 0;
    std::array<float, 3> axisY{};
    std::array<float, 4> color{};
};

enum class UiItemKind { Shape, Icon, Text };

// Text to draw in a rectangle: lines already broken by the engine's layout (joined by '\n'),
// at the pixel size the layout chose. The backend renders it at that size, breaking lines only
// at the '\n's, aligns each line as asked, scales it by scale (animated scales stretch the
// rendered text) and centres it in the rectangle.
struct TextRun {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    TextAlign align = TextAlign::Center;
    float scale = 1;
    // The laid-out size at scale 1, as the backend's measurer gave it.
    float width = 0, height = 0;
};

// One UI element, in drawable pixels (origin bottom-left, y up), straight alpha.
struct UiItem {
    UiItemKind kind = UiItemKind::Shape;
    Rect rect;
    std::array<float, 4> color{1, 1, 1, 1};
    float radius = 0;    // Shape: corner radius in pixels
    float softness = 0;  // Shape: edge blur in pixels (drop shadows)
    float outline = 0;   // Shape: pixels of the edge drawn, a ring; 0 fills it
    IconSprite icon;     // Icon
    TextRun text;        // Text
};

// A playing sound for the mixer. Each play serial keeps its own position in the clip; the
// mixer asks the clip for its samples (read from disk the first time) on the main thread.
struct Voice {
    std::uint64_t serial = 0;
    std::shared_ptr<const AudioClip> clip;
    bool mute = false;
    bool loop = false;
};

struct Frame {
    Vector2 screen{1, 1};  // drawable pixels
    FrameCamera camera;
    std::vector<FrameMesh> meshes;  // in scene order
    std::vector<ContactShadow> shadows;
    FloorShade floorShade;
    std::vector<Sprite> particles;  // farthest from the camera first
    std::vector<UiItem> ui;         // in drawing order
    // The last UI item that hides the whole screen (opaque, square-cornered, over all of it):
    // nothing before it, the 3D view included, needs drawing.
    std::optional<std::size_t> coveringItem;
    std::vector<Voice> voices;
    // The mouse is over a button that can be clicked: the pointer shows a pointing hand.
    bool handCursor = false;
};

}  // namespace engine
