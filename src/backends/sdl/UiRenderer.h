#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "backends/gles/DrawList.h"
#include "backends/gles/Textures.h"
#include "backends/sdl/TextCache.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace backends {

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
