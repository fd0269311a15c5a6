/*
 * Computes world position, rotation and scale on demand by recursing up the parent links; no world
 * value is stored, so a change to a parent shows in its children at the next query. Parent and
 * child links mirror each other, and SetParent and Detach change both sides together.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // The world pose must be read before Detach, since it depends on the old parent chain.
    Vector3 worldPosition = Position();
    Quaternion worldRotation = Rotation();
    Detach();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_->RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPosition);
        // Cancels the new parent's rotation, so that Rotation() yields worldRotation again.
        // localScale is not adjusted.
        localRotation = parent_ ? parent_->Rotation().Inverse() * worldRotation : worldRotation;
    }
}

void Transform::Detach() {
    if (!parent_) return;
    // Boards are cleared last child first, so searching from the back finds it at once.
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    // A reverse iterator's base() lies one element further on, so stepping once first gives the
    // forward position of this same child.
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
    parent_ = nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    for (Transform* child : children_) {
        // Only the first match is followed: if its subtree lacks the rest of the path, later
        // siblings of the same name are not tried.
        if (child->owner_->name != name) continue;
        return slash == std::string_view::npos ? child : child->Find(path.substr(slash + 1));
    }
    return nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = localRotation * local.Scaled(localScale) + localPosition;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    // Undoes TransformPoint in reverse order: offset, rotation, then scale.
    Vector3 unrotated = localRotation.Inverse() * (inParent - localPosition);
    // An axis scaled to zero has no inverse; it yields 0 rather than infinity or NaN.
    auto safeDiv = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y),
            safeDiv(unrotated.z, localScale.z)};
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation : localRotation;
}

Vector3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale().Scaled(localScale) : localScale;
}

}  // namespace engine
