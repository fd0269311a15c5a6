#pragma once

#include <array>

#include "engine/math/Math.h"

namespace engine {

// A 4x4 matrix, column-major as GL wants it: m[column * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 TransformVector(Vector3 v) const;
    // Clip-space result of a point, before the divide.
    std::array<float, 4> Project(Vector3 p) const;
    Vector3 Column(int column) const { return {At(0, column), At(1, column), At(2, column)}; }

    static Mat4 Translation(Vector3 t);
    static Mat4 Rotation(Quaternion q);
    static Mat4 Scale(Vector3 s);
    static Mat4 Trs(Vector3 t, Quaternion q, Vector3 s);
    // Left-handed perspective (camera looks down its +z, x right, y up) into GL clip space.
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane,
                            float farPlane);
};

}  // namespace engine
