#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A scene object: name, active flag, layer, transform and components. Owned by its Scene.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    int layer = 0;

    Scene& GetScene() const { return *scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active; kept up to date as flags and parents change.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Runs Awake/OnEnable (becoming active) or OnDisable (becoming inactive) down the hierarchy.
    void SetActive(bool active);

    // Adds a component. Outside a construction batch, on an active object, its Awake and
    // OnEnable run inside this call.
    template <typename T> T* AddComponent() {
        auto component = std::make_unique<T>();
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <typename T> T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = ComponentAs<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (const auto& c : components_) {
            if (auto* t = ComponentAs<T>(c.get())) result.push_back(t);
        }
        return result;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component* GetComponentAt(std::size_t i) const { return components_[i].get(); }

    // Keeps this root object when the scene is unloaded.
    void KeepAcrossLoads() { keepAcrossLoads_ = true; }
    bool KeptAcrossLoads() const { return keepAcrossLoads_; }
    // True from the moment its destruction began.
    bool Destroying() const { return destroying_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    // Recomputes the cached hierarchy flag from the own flag and the parent's, down the subtree.
    void RefreshActiveInHierarchy();

    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // every frame asks, so it is kept rather than walked
    bool keepAcrossLoads_ = false;
    bool destroying_ = false;
    std::size_t sceneIndex_ = 0;  // position in the scene's object list
    std::uint64_t serial_ = 0;    // creation order in the scene, which the update walk follows
};

}  // namespace engine
