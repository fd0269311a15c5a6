/*
 * Keeps each object's cached hierarchy flag right and tells the scene what changes. SetActive
 * refreshes the flag down the subtree, starting or stopping updates on the way, and only then
 * reports the change to the scene; Attach hands over one new component in the same order.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() {
    // Routine frames go before the components they belong to.
    for (auto& c : components_) c->routines_.Clear();
    components_.clear();
}

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

bool Component::IsActiveAndEnabled() const {
    return enabled && gameObject_ && !gameObject_->Destroying() && gameObject_->ActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.Parent();
    bool now = activeSelf_ && (!parent || parent->GetGameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the subtree below already agrees
    // Stored before the children are visited, because each child works out its flag from its
    // parent's cached one.
    activeInHierarchy_ = now;
    scene_->Changed();
    if (now) {
        for (std::size_t i = 0; i < components_.size(); ++i) scene_->StartUpdating(*this, i);
    } else {
        scene_->StopUpdating(*this);
    }
    for (std::size_t i = 0; i < transform_.ChildCount(); ++i)
        transform_.GetChild(i)->GetGameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Read before the refresh overwrites it; under an inactive parent the flag stays false either
    // way.
    bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    scene_->ActivationChanged(*this, wasActive);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // Must come before the scene hears of the component, whose GetGameObject dereferences this
    // pointer.
    component->gameObject_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    if (activeInHierarchy_ && !destroying_) scene_->StartUpdating(*this, components_.size() - 1);
    scene_->ComponentAdded(raw);
}

}  // namespace engine
