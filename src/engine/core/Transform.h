#pragma once

#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class GameObject;

// Position, rotation and scale relative to the parent, and the parent/children links.
// Part of its GameObject; the scene keeps the links consistent when objects go.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();

    GameObject& GetGameObject() const { return *owner_; }
    Transform* Parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position and rotation are kept.
    void SetParent(Transform* parent, bool worldPositionStays = false);

    std::size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(std::size_t index) const { return children_[index]; }
    // The first direct child with this name, or nullptr; "a/b" walks down through the first
    // child named a.
    Transform* Find(std::string_view path) const;

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformPoint(Vector3 world) const;
    // The object's own down axis in world space.
    Vector3 Down() const { return TransformDirection(Vector3::Down()); }

private:
    friend class Scene;
    void Detach();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
