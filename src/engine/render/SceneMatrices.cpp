/*
 * Builds the matrices that place objects in the world and the world before the camera.
 */
#include "engine/render/SceneMatrices.h"

namespace engine {

Mat4 WorldMatrix(const Transform& transform) {
    Mat4 local = Mat4::Trs(transform.localPosition, transform.localRotation, transform.localScale);
    const Transform* parent = transform.Parent();
    return parent ? WorldMatrix(*parent) * local : local;
}

Mat4 ViewMatrix(const Transform& camera) {
    Mat4 inverseRotation = Mat4::Rotation(camera.Rotation().Inverse());
    // The rightmost factor applies first: the world is moved to put the camera at the origin, then
    // turned. The other order would rotate about the world's origin.
    return inverseRotation * Mat4::Translation(-camera.Position());
}

}  // namespace engine
