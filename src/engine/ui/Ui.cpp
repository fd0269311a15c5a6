#include "engine/ui/Ui.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/RowLayout.h"

namespace engine {
namespace {

constexpr double kPressedLookSeconds = 0.15;
// A button takes touches over at least this many screen pixels each way, however small it is
// drawn: about a fingertip on a phone.
constexpr float kMinTargetPixels = 48;

// Every awake canvas of every scene, ordered as a search of a scene meets them: by their
// objects' creation, then their own.
std::vector<Canvas*>& AwakeCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

bool SearchedBefore(const Canvas* a, const Canvas* b) {
    const std::uint64_t objectA = a->GetGameObject().Id().serial;
    const std::uint64_t objectB = b->GetGameObject().Id().serial;
    return objectA != objectB ? objectA < objectB : a->Id().serial < b->Id().serial;
}

bool TakesPointerEvents(const GameObject& object) {
    if (auto* image = object.GetComponent<Image>(); image && image->enabled && image->raycastTarget)
        return true;
    if (object.GetComponent<Button>()) return true;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        if (dynamic_cast<DragHandler*>(c) || dynamic_cast<ClickHandler*>(c)) return true;
    }
    return false;
}

// The button of an element, where it can be clicked now.
Button* ClickableButton(GameObject* element) {
    Button* button = element ? element->GetComponent<Button>() : nullptr;
    return button && button->interactable && button->IsActiveAndEnabled() ? button : nullptr;
}

// Moves a look from one button to another, clearing it on the first.
void MoveLook(Ref<Button>& holder, Button* next, bool Button::*flag) {
    if (Button* previous = holder.Get(); previous && previous != next) previous->*flag = false;
    holder = next;
    if (next) next->*flag = true;
}

// The rectangle grown about its centre to at least minSize each way.
Rect AtLeast(Rect r, float minSize) {
    float w = std::max(r.width, minSize), h = std::max(r.height, minSize);
    return {r.x - (w - r.width) * 0.5f, r.y - (h - r.height) * 0.5f, w, h};
}

// Depth-first, in drawing order; the last element that contains the point is on top. Buttons
// reach out to minTarget canvas units each way.
void Pick(GameObject& object, Vector2 point, Vector2 screen, float minTarget, GameObject*& top) {
    if (!object.ActiveInHierarchy()) return;
    if (auto* rect = object.GetComponent<RectTransform>(); rect && TakesPointerEvents(object)) {
        Rect area = rect->CanvasRectOf(screen);
        if (object.GetComponent<Button>()) area = AtLeast(area, minTarget);
        if (area.Contains(point)) top = &object;
    }
    Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        Pick(t.GetChild(i)->GetGameObject(), point, screen, minTarget, top);
}

// How wide a rectangle asks to be inside a parent this wide.
float WidthIn(const RectTransformConfig& r, float parentWidth) {
    return parentWidth * (r.anchorMax.x - r.anchorMin.x) + r.offsetMax.x - r.offsetMin.x;
}

// Where a child of a row starts across the parent: the active children with rectangles, in
// order, centred together.
float RowStart(const RowLayout& row, const RectTransform& child, const Rect& parent) {
    const Transform& t = row.GetTransform();
    float total = 0, before = 0;
    int count = 0;
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        GameObject& sibling = t.GetChild(i)->GetGameObject();
        auto* rect = sibling.GetComponent<RectTransform>();
        if (!rect || !sibling.ActiveSelf()) continue;
        if (rect == &child) before = total + row.spacing * static_cast<float>(count);
        total += WidthIn(*rect, parent.width);
        ++count;
    }
    total += row.spacing * static_cast<float>(std::max(0, count - 1));
    return parent.x + (parent.width - total) * 0.5f + before;
}

}  // namespace

float Canvas::Scale(Vector2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

void Canvas::Awake() {
    std::vector<Canvas*>& all = AwakeCanvases();
    all.insert(std::upper_bound(all.begin(), all.end(), this, SearchedBefore), this);
}

void Canvas::OnDestroy() { std::erase(AwakeCanvases(), this); }

std::vector<Canvas*> Canvas::OfCurrentScene() {
    const Scene& scene = Scene::Current();
    std::vector<Canvas*> found;
    for (Canvas* canvas : AwakeCanvases()) {
        const GameObject& object = canvas->GetGameObject();
        if (&object.GetScene() == &scene && object.ActiveInHierarchy() && !object.Destroying())
            found.push_back(canvas);
    }
    return found;
}

Rect Canvas::CanvasRect(Vector2 screen) const {
    float s = Scale(screen);
    if (s <= 0) return {};
    return {0, 0, screen.x / s, screen.y / s};
}

Rect RectTransform::CanvasRectOf(Vector2 screen) const {
    Rect parent;
    const Transform* p = GetTransform().Parent();
    const RowLayout* row = p ? p->GetGameObject().GetComponent<RowLayout>() : nullptr;
    if (p) {
        if (auto* parentRect = p->GetGameObject().GetComponent<RectTransform>()) {
            parent = parentRect->CanvasRectOf(screen);
        } else if (auto* canvas = p->GetGameObject().GetComponent<Canvas>()) {
            parent = canvas->CanvasRect(screen);
        }
    } else if (auto* canvas = GetGameObject().GetComponent<Canvas>()) {
        return canvas->CanvasRect(screen);
    }
    Vector2 scale{GetTransform().localScale.x, GetTransform().localScale.y};
    float x0 = parent.x + parent.width * anchorMin.x + offsetMin.x;
    float y0 = parent.y + parent.height * anchorMin.y + offsetMin.y;
    float x1 = parent.x + parent.width * anchorMax.x + offsetMax.x;
    float y1 = parent.y + parent.height * anchorMax.y + offsetMax.y;
    if (row) {
        x0 = RowStart(*row, *this, parent);
        x1 = x0 + WidthIn(*this, parent.width);
    }
    // Scaling is about the centre, as the panels' pop-in animations expect.
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float w = (x1 - x0) * scale.x, h = (y1 - y0) * scale.y;
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

void Button::Click() {
    if (!interactable) return;
    pressedAt_ = Scene::Current().GetClock().RealTime();
    Ref<Button> self(this);
    std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && self && i < listeners_.size(); ++i) {
        auto listener = listeners_[i];  // a listener may remove all listeners
        listener();
    }
}

bool Button::RecentlyPressed() const {
    return pressedAt_ >= 0 &&
           Scene::Current().GetClock().RealTime() - pressedAt_ < kPressedLookSeconds;
}

GameObject* EventSystem::ElementAt(Vector2 position, Vector2 screen) {
    GameObject* top = nullptr;
    for (Canvas* canvas : Canvas::OfCurrentScene()) {
        float s = canvas->Scale(screen);
        if (s <= 0) continue;
        Pick(canvas->GetGameObject(), position * (1.0f / s), screen, kMinTargetPixels / s, top);
    }
    return top;
}

void EventSystem::PointerDown(Vector2 position, Vector2 screen) {
    pressed_ = ElementAt(position, screen);
    pressAt_ = position;
}

void EventSystem::PointerMove(Vector2 position, Vector2 delta) {
    pressAt_ = position;
    GameObject* target = pressed_.Get();
    if (!target || !target->ActiveInHierarchy()) return;
    for (std::size_t i = 0; i < target->ComponentCount(); ++i) {
        if (auto* handler = dynamic_cast<DragHandler*>(target->GetComponentAt(i))) {
            if (target->GetComponentAt(i)->IsActiveAndEnabled()) handler->OnDrag({position, delta});
            return;
        }
    }
}

void EventSystem::PointerUp(Vector2 position, Vector2 screen) {
    GameObject* target = pressed_.Get();
    pressed_.Reset();
    // A mouse stays where it let go.
    if (hovering_) hoverAt_ = position;
    if (!target || ElementAt(position, screen) != target) return;
    if (auto* button = target->GetComponent<Button>()) {
        if (button->IsActiveAndEnabled()) button->Click();
        return;
    }
    for (std::size_t i = 0; i < target->ComponentCount(); ++i) {
        Component* c = target->GetComponentAt(i);
        if (auto* handler = dynamic_cast<ClickHandler*>(c); handler && c->IsActiveAndEnabled()) {
            handler->OnPointerClick();
            return;
        }
    }
}

void EventSystem::PointerHover(Vector2 position) {
    hovering_ = true;
    hoverAt_ = position;
}

void EventSystem::UpdateLooks(Vector2 screen) {
    GameObject* pressed = pressed_.Get();
    // Held: the press is still over the element it started on.
    Button* held =
        pressed && ElementAt(pressAt_, screen) == pressed ? ClickableButton(pressed) : nullptr;
    // While something is pressed, other buttons do not light up under the pointer.
    Button* hovered =
        hovering_ && !pressed ? ClickableButton(ElementAt(hoverAt_, screen)) : nullptr;
    MoveLook(held_, held, &Button::held_);
    MoveLook(hovered_, hovered, &Button::hovered_);
}

}  // namespace engine
