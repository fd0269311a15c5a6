#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "backends/sdl/TextCache.h"
#include "backends/sdl/Textures.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace backends {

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

// Atlas slot of an icon: plain and crossed-out versions side by side.
int IconSlot(Icon icon, bool crossed);
inline constexpr int kIconSlots = kIconCount * 2;

// Turns every active Canvas tree of the scene into quads in drawing order: roots in hierarchy
// order, each depth-first, an object's image before its label, UiGroup opacity multiplied down.
class UiRenderer {
public:
    explicit UiRenderer(TextCache& text) : text_(text) {}

    void Collect(engine::Scene& scene, engine::Vector2 screen, std::vector<UiQuad>& out);

private:
    struct Context {
        float canvasScale;
        float alpha;
        float scaleX, scaleY;  // product of the ancestors' local scales
        bool pressed;
        float pressX, pressY, pressFactor;
        float darken;
    };
    void Walk(engine::GameObject& object, engine::Vector2 screen, Context context,
              std::vector<UiQuad>& out);

    TextCache& text_;
};

}  // namespace backends
