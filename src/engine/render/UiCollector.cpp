/*
 * Flattens the scene's active canvas trees into one list of UI items in drawing order. Collect
 * starts at the root canvases and Walk recurses, handing its Context down by value, so opacity,
 * scale and button looks reach descendants but not siblings. Rectangles start in canvas units, are
 * multiplied by the canvas scale and are then shrunk about a pressed button. CoveringItem is a
 * separate query over a finished list.
 */
#include "engine/render/UiCollector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

// A pressed button of 100 by 50 is drawn 94 by 47 about the same centre.
constexpr float kPressedScale = 0.94f;
constexpr float kPressedDarken = 0.85f;
// The hover look: the button and what is on it move this far towards white.
constexpr float kHoverLighten = 0.14f;
// Opacity at or below this counts as invisible: Walk drops the whole subtree, or just the image or
// label whose own colour is that faint.
constexpr float kMinAlpha = 1.0f / 512;

}  // namespace

// Scans from the end, so among several matches the one drawn last wins. The index is tested before
// it is decremented, which keeps the unsigned value from wrapping at zero and lets an empty list
// give nullopt.
std::optional<std::size_t> CoveringItem(const std::vector<UiItem>& items, Vector2 screen) {
    for (std::size_t i = items.size(); i-- > 0;) {
        const UiItem& q = items[i];
        bool covers = q.kind == UiItemKind::Shape && q.color[3] >= 1.0f && q.softness <= 0 &&
                      q.radius < 0.5f && q.rect.x <= 0 && q.rect.y <= 0 &&
                      q.rect.x + q.rect.width >= screen.x && q.rect.y + q.rect.height >= screen.y;
        if (covers) return i;
    }
    return std::nullopt;
}

void UiCollector::Collect(Scene& scene, Vector2 screen, TextMeasurer& text,
                          std::vector<UiItem>& out) {
    out.clear();
    text_ = &text;
    for (GameObject* object : scene.Objects()) {
        // Only parentless objects start a walk, so a Canvas nested under another is visited once,
        // as part of that tree, and keeps the root's scale.
        if (object->GetTransform().Parent() || object->Destroying() || !object->ActiveSelf())
            continue;
        auto* canvas = object->GetComponent<Canvas>();
        if (!canvas || !canvas->enabled) continue;
        float scale = canvas->Scale(screen);
        if (scale <= 0) continue;
        // Neutral start: full opacity, unit scales, no press, darken 1 and lighten 0, with which
        // tint leaves colours as they are.
        Walk(*object, screen, {scale, 1, 1, 1, false, 0, 0, 1, 1, 0}, out);
    }
    layouts_.Sweep();
    // The measurer is borrowed from the caller, so the pointer must not outlive this call.
    text_ = nullptr;
}

void UiCollector::Walk(GameObject& object, Vector2 screen, Context c, std::vector<UiItem>& out) {
    if (!object.ActiveSelf() || object.Destroying()) return;
    if (auto* group = object.GetComponent<UiGroup>(); group && group->enabled) {
        // The clamp keeps a group from raising opacity above its parent's: groups of 0.5 and 2
        // nested give 0.5, not 1.
        c.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    }
    // The whole subtree can be skipped because opacity only falls further down.
    if (c.alpha <= kMinAlpha) return;

    Rect rect;
    // An object with neither component draws nothing itself, but its children are still walked.
    bool hasRect = false;
    if (auto* rt = object.GetComponent<RectTransform>()) {
        rect = rt->CanvasRectOf(screen);
        hasRect = true;
        c.scaleX *= object.GetTransform().localScale.x;
        c.scaleY *= object.GetTransform().localScale.y;
    } else if (auto* canvas = object.GetComponent<Canvas>()) {
        rect = canvas->CanvasRect(screen);
        hasRect = true;
    }
    float x = rect.x * c.canvasScale, y = rect.y * c.canvasScale;
    float w = rect.width * c.canvasScale, h = rect.height * c.canvasScale;
    // An ancestor's press pulls this rectangle towards that button's centre: with pressX 200 and
    // factor 0.94, x moves from 100 to 106.
    if (c.pressed) {
        x = c.pressX + (x - c.pressX) * c.pressFactor;
        y = c.pressY + (y - c.pressY) * c.pressFactor;
        w *= c.pressFactor;
        h *= c.pressFactor;
    }
    auto* button = object.GetComponent<Button>();
    if (hasRect && button && button->enabled && button->LooksPressed()) {
        // The pressed look: the button and everything on it shrink about its centre and darken.
        float cx = x + w * 0.5f, cy = y + h * 0.5f;
        c.pressed = true;
        c.pressX = cx;
        c.pressY = cy;
        c.pressFactor *= kPressedScale;
        // Uses kPressedScale alone because an ancestor's share was applied above; children receive
        // the combined pressFactor.
        x = cx + (x - cx) * kPressedScale;
        y = cy + (y - cy) * kPressedScale;
        w *= kPressedScale;
        h *= kPressedScale;
        c.darken *= kPressedDarken;
    } else if (hasRect && button && button->enabled && button->Hovered()) {
        // Set rather than accumulated, so a hovered button inside another is no lighter than one
        // on its own.
        c.lighten = kHoverLighten;
    }
    // The smaller axis, without its sign, serves where one factor is needed (radius, outline,
    // text): scales -1 and 0.5 under a press give 0.47.
    float uniformScale = std::min(std::fabs(c.scaleX), std::fabs(c.scaleY)) * c.pressFactor;
    auto tint = [&c](Color color) {
        // Darkens first, then covers part of the remaining distance to white: 0.5 hovered becomes
        // 0.5 + 0.5 * 0.14 = 0.57, and 1 stays 1.
        auto shade = [&c](float v) { return v * c.darken + (1 - v * c.darken) * c.lighten; };
        return std::array<float, 4>{shade(color.r), shade(color.g), shade(color.b),
                                    std::clamp(color.a, 0.0f, 1.0f) * c.alpha};
    };

    if (auto* image = object.GetComponent<Image>();
        hasRect && image && image->enabled && w > 0 && h > 0) {
        auto color = tint(image->color);
        // A sprite name that FindIcon does not know ends up as a plain shape, just like an empty
        // one.
        auto icon = image->sprite.empty() ? std::nullopt : FindIcon(image->sprite);
        if (color[3] > kMinAlpha && icon) {
            // Icons keep their proportions in a centred square: a 200 by 80 rectangle gives a side
            // of 80, starting 60 in from x.
            float side = std::min(w, h);
            UiItem q;
            q.kind = UiItemKind::Icon;
            q.rect = {x + (w - side) * 0.5f, y + (h - side) * 0.5f, side, side};
            q.color = color;
            q.icon = *icon;
            out.push_back(q);
        } else if (color[3] > kMinAlpha) {
            float radius = std::max(0.0f, image->cornerRadius) * c.canvasScale * uniformScale;
            if (button && color[3] > 0.5f) {
                // A soft shadow under solid buttons lifts them off the background.
                float drop = std::min(h * 0.06f, 12.0f * c.canvasScale);
                // Pushed before the button's own shape, so it is drawn beneath it.
                UiItem shadow;
                shadow.rect = {x, y - drop, w, h};
                shadow.radius = radius;
                shadow.softness = std::max(2.0f, drop * 1.5f);
                // Follows the button's opacity and halves while it, or a button above it, is
                // pressed: 0.16 becomes 0.08 for an opaque one.
                shadow.color = {0.0f, 0.0f, 0.08f, 0.16f * color[3] * (c.darken < 1 ? 0.5f : 1.0f)};
                out.push_back(shadow);
            }
            UiItem q;
            q.rect = {x, y, w, h};
            q.radius = radius;
            q.outline = std::max(0.0f, image->outline) * c.canvasScale * uniformScale;
            q.color = color;
            out.push_back(q);
        }
    }

    if (auto* label = object.GetComponent<Label>();
        hasRect && label && label->enabled && !label->text.empty()) {
        auto color = tint(label->color);
        int pixelSize = static_cast<int>(std::lround(label->fontSize * c.canvasScale));
        // uniformScale divides the layout size below, so scales near zero are left out. At 0.5, a
        // label 100 wide is laid out 200 wide and carries scale 0.5.
        if (color[3] > kMinAlpha && uniformScale > 0.01f && pixelSize > 0) {
            // Lay the text out at its unscaled size; animated scales then stretch the quad
            // instead of rendering the text again.
            const TextBlock& block = layouts_.Get(*text_, label->text, pixelSize, label->bold,
                                                  static_cast<int>(std::floor(w / uniformScale)),
                                                  static_cast<int>(std::floor(h / uniformScale)));
            UiItem q;
            q.kind = UiItemKind::Text;
            q.rect = {x, y, w, h};
            q.color = color;
            q.text.text = block.text;
            q.text.pixelSize = block.pixelSize;
            q.text.bold = label->bold;
            q.text.align = label->align;
            q.text.scale = uniformScale;
            q.text.width = block.width;
            q.text.height = block.height;
            out.push_back(q);
        }
    }

    Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        Walk(t.GetChild(i)->GetGameObject(), screen, c, out);
}

}  // namespace engine
