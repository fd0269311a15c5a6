/*
 * Flattens the scene's canvases into one list of pixel-space quads, with each object's image ahead
 * of its label and both ahead of its children. Collect starts a walk at each root object with an
 * enabled canvas, and Walk recurses from there. The context is passed by value, so fading, scaling
 * and the pressed look reach an object's descendants but not its siblings. Text quads point at
 * images owned by the text cache, so the list must be used before those are dropped.
 */
#include "backends/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/ui/Ui.h"

namespace backends {
namespace {

constexpr float kPressedScale = 0.94f;
constexpr float kPressedDarken = 0.85f;
// Alpha at or below this rounds to 0 in an 8-bit channel: 255 / 512 is about 0.498.
constexpr float kMinAlpha = 1.0f / 512;

}  // namespace

void UiRenderer::Collect(engine::Scene& scene, engine::Vector2 screen, std::vector<UiQuad>& out) {
    out.clear();
    for (engine::GameObject* object : scene.Objects()) {
        // Only roots start a walk; a canvas further down is reached through its parent.
        if (object->GetTransform().Parent() || object->Destroying() || !object->ActiveSelf())
            continue;
        auto* canvas = object->GetComponent<engine::Canvas>();
        if (!canvas || !canvas->enabled) continue;
        float scale = canvas->Scale(screen);
        if (scale <= 0) continue;
        Walk(*object, screen, {scale, 1, 1, 1, false, 0, 0, 1, 1}, out);
    }
}

void UiRenderer::Walk(engine::GameObject& object, engine::Vector2 screen, Context c,
                      std::vector<UiQuad>& out) {
    if (!object.ActiveSelf() || object.Destroying()) return;
    if (auto* group = object.GetComponent<engine::UiGroup>(); group && group->enabled) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25. No factor exceeds 1, so a subtree
        // that has faded out can be skipped whole just below.
        c.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    }
    if (c.alpha <= kMinAlpha) return;

    engine::Rect rect;
    bool hasRect = false;
    if (auto* rt = object.GetComponent<engine::RectTransform>()) {
        rect = rt->CanvasRectOf(screen);
        hasRect = true;
        // These products feed only uniformScale, for text and corner radii; the rect comes from
        // CanvasRectOf.
        c.scaleX *= object.GetTransform().localScale.x;
        c.scaleY *= object.GetTransform().localScale.y;
    } else if (auto* canvas = object.GetComponent<engine::Canvas>()) {
        rect = canvas->CanvasRect(screen);
        hasRect = true;
    }
    float x = rect.x * c.canvasScale, y = rect.y * c.canvasScale;
    float w = rect.width * c.canvasScale, h = rect.height * c.canvasScale;
    if (c.pressed) {
        // An ancestor's press pulls this rect towards the button's centre: with pressX 100 and
        // factor 0.94, x = 60 and w = 80 become 62.4 and 75.2.
        x = c.pressX + (x - c.pressX) * c.pressFactor;
        y = c.pressY + (y - c.pressY) * c.pressFactor;
        w *= c.pressFactor;
        h *= c.pressFactor;
    }
    auto* button = object.GetComponent<engine::Button>();
    if (hasRect && button && button->enabled && button->RecentlyPressed()) {
        // The pressed look: the button and everything on it shrink about its centre and darken.
        float cx = x + w * 0.5f, cy = y + h * 0.5f;
        // Set after the block above has run, so the button's own rect is shrunk separately below,
        // while its children get the shrink through c.
        c.pressed = true;
        c.pressX = cx;
        c.pressY = cy;
        c.pressFactor *= kPressedScale;
        x = cx + (x - cx) * kPressedScale;
        y = cy + (y - cy) * kPressedScale;
        w *= kPressedScale;
        h *= kPressedScale;
        c.darken *= kPressedDarken;
    }
    // Text and corners scale evenly by the smaller axis, so scales of 1.2 and 0.8 give 0.8; the
    // absolute value keeps a mirrored object's size positive.
    float uniformScale = std::min(std::fabs(c.scaleX), std::fabs(c.scaleY)) * c.pressFactor;
    auto tint = [&c](engine::Color color) {
        return std::array<float, 4>{color.r * c.darken, color.g * c.darken, color.b * c.darken,
                                    std::clamp(color.a, 0.0f, 1.0f) * c.alpha};
    };

    if (auto* image = object.GetComponent<engine::Image>();
        hasRect && image && image->enabled && w > 0 && h > 0) {
        auto color = tint(image->color);
        auto icon = image->sprite.empty() ? std::nullopt : FindIcon(image->sprite);
        if (color[3] > kMinAlpha && icon) {
            // An icon takes the largest centred square: in 100x60 the side is 60 and x moves in by
            // 20.
            float side = std::min(w, h);
            UiQuad q;
            q.kind = UiQuadKind::Icon;
            q.x = x + (w - side) * 0.5f;
            q.y = y + (h - side) * 0.5f;
            q.width = q.height = side;
            q.color = color;
            q.iconSlot = IconSlot(icon->icon, icon->crossed);
            out.push_back(q);
        } else if (color[3] > kMinAlpha) {
            float radius = std::max(0.0f, image->cornerRadius) * c.canvasScale * uniformScale;
            if (button && color[3] > 0.5f) {
                // A soft shadow under solid buttons lifts them off the background.
                float drop = std::min(h * 0.06f, 12.0f * c.canvasScale);
                UiQuad shadow;
                shadow.x = x;
                shadow.y = y - drop;
                shadow.width = w;
                shadow.height = h;
                shadow.radius = radius;
                shadow.softness = std::max(2.0f, drop * 1.5f);
                shadow.color = {0.0f, 0.0f, 0.08f, 0.16f * color[3] * (c.darken < 1 ? 0.5f : 1.0f)};
                out.push_back(shadow);
            }
            UiQuad q;
            q.x = x;
            q.y = y;
            q.width = w;
            q.height = h;
            q.radius = radius;
            q.color = color;
            out.push_back(q);
        }
    }

    if (auto* label = object.GetComponent<engine::Label>();
        hasRect && label && label->enabled && !label->text.empty()) {
        auto color = tint(label->color);
        int pixelSize = static_cast<int>(std::lround(label->fontSize * c.canvasScale));
        // Lay the text out at its unscaled size; animated scales then stretch the quad instead of
        // rendering the text again.
        float layoutWidth = uniformScale > 0 ? w / uniformScale : w;
        TextImage* text = color[3] > kMinAlpha && uniformScale > 0.01f
                              ? text_.Get(label->text, pixelSize, label->bold,
                                          static_cast<int>(std::floor(layoutWidth)), label->align)
                              : nullptr;
        if (text) {
            UiQuad q;
            q.kind = UiQuadKind::Text;
            q.text = text;
            q.width = static_cast<float>(text->width) * uniformScale;
            q.height = static_cast<float>(text->height) * uniformScale;
            switch (label->align) {
            case engine::TextAlign::Left: q.x = x; break;
            case engine::TextAlign::Center: q.x = x + (w - q.width) * 0.5f; break;
            case engine::TextAlign::Right: q.x = x + w - q.width; break;
            }
            q.y = y + (h - q.height) * 0.5f;
            // Skipped while a scale is animating, where rounding would make the text move in
            // whole-pixel jumps.
            if (std::fabs(uniformScale - 1) < 1e-4f) {
                // Whole pixels keep unscaled text crisp.
                q.x = std::round(q.x);
                q.y = std::round(q.y);
            }
            q.color = color;
            out.push_back(q);
        }
    }

    engine::Transform& t = object.GetTransform();
    // Children follow their parent in the list, in sibling order.
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        Walk(t.GetChild(i)->GetGameObject(), screen, c, out);
}

}  // namespace backends
