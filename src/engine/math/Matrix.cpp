/*
 * Builds and applies the 4x4 matrices that place objects and project them to clip space. Vectors
 * are columns, so in a product the right-hand matrix acts first. The builders start from the
 * identity that a default Mat4 holds and overwrite only the entries they need.
 */
#include "engine/math/Matrix.h"

#include <cmath>
#include <numbers>

namespace engine {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, c);
            r.At(row, c) = sum;
        }
    }
    return r;
}

// Takes w as 1, so the translation column counts, and ignores the bottom row; a perspective matrix
// needs Project instead.
Vector3 Mat4::TransformPoint(Vector3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

// Leaves out the translation column, as directions have no position.
Vector3 Mat4::TransformVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

std::array<float, 4> Mat4::Project(Vector3 p) const {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row) {
        r[row] = At(row, 0) * p.x + At(row, 1) * p.y + At(row, 2) * p.z + At(row, 3);
    }
    return r;
}

Mat4 Mat4::Translation(Vector3 t) {
    Mat4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

// Expects a unit quaternion. A quarter turn about z has z = w = 0.707, giving -1 at (0, 1) and 1
// at (1, 0), so x turns to y.
Mat4 Mat4::Rotation(Quaternion q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.At(0, 0) = 1 - 2 * (y * y + z * z);
    r.At(0, 1) = 2 * (x * y - w * z);
    r.At(0, 2) = 2 * (x * z + w * y);
    r.At(1, 0) = 2 * (x * y + w * z);
    r.At(1, 1) = 1 - 2 * (x * x + z * z);
    r.At(1, 2) = 2 * (y * z - w * x);
    r.At(2, 0) = 2 * (x * z - w * y);
    r.At(2, 1) = 2 * (y * z + w * x);
    r.At(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::Scale(Vector3 s) {
    Mat4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

Mat4 Mat4::Trs(Vector3 t, Quaternion q, Vector3 s) {
    // Scaling the rotation's columns equals Translation * Rotation * Scale without the two full
    // products.
    Mat4 r = Rotation(q);
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= s.x;
        r.At(row, 1) *= s.y;
        r.At(row, 2) *= s.z;
    }
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane) {
    // Dividing by 360 both halves the angle and converts it to radians: 90 degrees gives tan(45°)
    // = 1, so f = 1.
    float f = 1.0f / std::tan(verticalFovDegrees * std::numbers::pi_v<float> / 360.0f);
    Mat4 r;
    // The identity's 1 at (3, 3) would otherwise be added to w.
    r.m.fill(0);
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // Camera space keeps z forward, so w = +z and depth grows away from the eye.
    r.At(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    // Together with the entry above, this maps near to -1 and far to 1 after the divide. With
    // planes 1 and 3 the entries are 2 and -3: z = 1 gives -1 / 1, and z = 3 gives 3 / 3.
    r.At(2, 3) = -2 * farPlane * nearPlane / (farPlane - nearPlane);
    r.At(3, 2) = 1;
    return r;
}

}  // namespace engine
