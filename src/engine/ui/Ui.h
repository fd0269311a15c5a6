#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

// Root of a UI tree, laid out in reference units and scaled to fit the screen.
class Canvas final : public Component {
public:
    Vector2 referenceResolution{1080, 1920};

    // Canvas units per screen pixel's inverse: screen pixels = canvas units * Scale.
    float Scale(Vector2 screen) const;
    // The whole canvas in its own units, for a screen of this size in pixels.
    Rect CanvasRect(Vector2 screen) const;

    // What FindObjectsOfType<Canvas>() on the current scene finds (canvases on objects active in
    // the hierarchy, not being destroyed, in the order a search of the scene meets them), from a
    // list kept as canvases wake and go: pointer events come after almost every scene change, and
    // a search walks every object.
    static std::vector<Canvas*> OfCurrentScene();

    void Awake() override;
    void OnDestroy() override;
};

// A UI element's rectangle, relative to its parent's (or the canvas's) rectangle, y up:
// the anchors are fractions of the parent, the offsets canvas units added to the anchored corners.
struct RectTransformConfig {
    Vector2 anchorMin{0, 0};
    Vector2 anchorMax{1, 1};
    Vector2 offsetMin{0, 0};
    Vector2 offsetMax{0, 0};
};

class RectTransform final : public Component, public RectTransformConfig {
public:
    // The rectangle in canvas units, or an empty one when no Canvas is above it.
    Rect CanvasRectOf(Vector2 screen) const;
};

struct ImageConfig {
    Color color = Color::White();
    std::string sprite;         // a picture name the backend knows; empty for a plain shape
    float cornerRadius = 0;     // canvas units
    float outline = 0;          // canvas units: only a band this wide inside the edge (a ring)
    bool raycastTarget = true;  // takes pointer events
};

class Image final : public Component, public ImageConfig {};

struct LabelConfig {
    std::string text;
    Color color = Color::White();
    float fontSize = 48;  // canvas units
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

class Label final : public Component, public LabelConfig {};

// Runs its listeners, in the order added, when clicked.
class Button final : public Component {
public:
    bool interactable = true;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    // What a click does: every listener in order. A listener added meanwhile waits for the next.
    void Click();
    // True for a short while after a click.
    bool RecentlyPressed() const;
    // The pressed look: held down under the pointer, or recently pressed.
    bool LooksPressed() const { return held_ || RecentlyPressed(); }
    // The hover look: the mouse is over it and no other element is held.
    bool Hovered() const { return hovered_; }

private:
    friend class EventSystem;

    std::vector<std::function<void()>> listeners_;
    double pressedAt_ = -1;
    bool held_ = false;
    bool hovered_ = false;
};

// One drag event: the pointer's screen position and its movement since the previous event, in
// pixels, y up.
struct PointerEvent {
    Vector2 position;
    Vector2 delta;
};

// Implemented by components that take drag events over their element.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};

// Implemented by components of an element that is not a button but reacts when clicked (a
// press and a release over it).
class ClickHandler {
public:
    virtual ~ClickHandler() = default;
    virtual void OnPointerClick() = 0;
};

// Routes pointer input to UI elements: a press picks the topmost active element under the
// pointer that takes events; drags go to its drag handler; a release over the pressed element
// clicks its button or click handler. It also keeps the buttons' hover and held looks.
class EventSystem {
public:
    void PointerDown(Vector2 position, Vector2 screen);
    void PointerMove(Vector2 position, Vector2 delta);
    void PointerUp(Vector2 position, Vector2 screen);
    void PointerHover(Vector2 position);
    // Once a frame, after the updates: which button the mouse is over and which is held down
    // under the pointer, as the interface now stands.
    void UpdateLooks(Vector2 screen);
    // Whether the mouse is over a button that can be clicked (for the pointing-hand cursor).
    bool OverButton() const { return hovered_.Get() != nullptr; }
    // The topmost element under the point, or nullptr. A button drawn smaller than a fingertip
    // takes the touches within a fingertip's reach of its centre.
    static GameObject* ElementAt(Vector2 position, Vector2 screen);

private:
    Ref<GameObject> pressed_;
    Vector2 pressAt_;
    // Where the mouse is; none before it moves (touch screens never hover).
    bool hovering_ = false;
    Vector2 hoverAt_;
    Ref<Button> hovered_;
    Ref<Button> held_;
};

}  // namespace engine
