#pragma once

#include <array>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace backends {

// A 4x4 matrix, column-major as GL wants it: m[column * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    engine::Vector3 TransformPoint(engine::Vector3 p) const;
    engine::Vector3 TransformVector(engine::Vector3 v) const;
    // Clip-space result of a point, before the divide.
    std::array<float, 4> Project(engine::Vector3 p) const;
    engine::Vector3 Column(int column) const {
        return {At(0, column), At(1, column), At(2, column)};
    }

    static Mat4 Translation(engine::Vector3 t);
    static Mat4 Rotation(engine::Quaternion q);
    static Mat4 Scale(engine::Vector3 s);
    static Mat4 Trs(engine::Vector3 t, engine::Quaternion q, engine::Vector3 s);
    // Left-handed perspective (camera looks down its +z, x right, y up) into GL clip space.
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane,
                            float farPlane);
    // Maps pixel coordinates (origin bottom-left, y up) of a w x h target to clip space.
    static Mat4 Ortho(float width, float height);
};

// The object's local-to-world matrix, composed through its parents.
Mat4 WorldMatrix(const engine::Transform& transform);

// View matrix of a camera placed by this transform: world into camera space (x right, y up,
// z forward), scale ignored.
Mat4 ViewMatrix(const engine::Transform& camera);

}  // namespace backends
