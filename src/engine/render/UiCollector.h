#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Frame.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class GameObject;
class Scene;

// The last item that hides a whole screen of this size (an opaque, square-cornered shape over
// all of it), if any.
std::optional<std::size_t> CoveringItem(const std::vector<UiItem>& items, Vector2 screen);

// Turns every active Canvas tree of the scene into UI items in drawing order: roots in hierarchy
// order, each depth-first, an object's image before its label, UiGroup opacity multiplied down,
// a button that looks pressed and what is on it shrunk and darkened, a hovered one lightened,
// each label's text laid out in its rectangle with the backend's measurer.
class UiCollector {
public:
    void Collect(Scene& scene, Vector2 screen, TextMeasurer& text, std::vector<UiItem>& out);

private:
    struct Context {
        float canvasScale;
        float alpha;
        float scaleX, scaleY;  // product of the ancestors' local scales
        bool pressed;
        float pressX, pressY, pressFactor;
        float darken;
        float lighten;  // towards white, after darkening
    };
    void Walk(GameObject& object, Vector2 screen, Context context, std::vector<UiItem>& out);

    TextMeasurer* text_ = nullptr;  // during Collect
    TextLayouts layouts_;
};

}  // namespace engine
