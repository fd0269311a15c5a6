#pragma once

#include <cmath>

namespace engine {

// Equality of vectors and colours: squared distance below this counts as the same point.
inline constexpr double kEqualityEpsilonSq = 1e-10;

// Nearest whole number; a value exactly halfway goes to the even neighbour (2.5 -> 2, -2.5 -> -2).
double RoundHalfEven(double value);

struct Vector2 {
    float x = 0;
    float y = 0;

    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    float SqrMagnitude() const { return x * x + y * y; }
    bool operator==(Vector2 o) const { return (*this - o).SqrMagnitude() < kEqualityEpsilonSq; }
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Scaled(Vector3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Squared distance below kEqualityEpsilonSq counts as equal.
    bool operator==(Vector3 o) const { return (*this - o).SqrMagnitude() < kEqualityEpsilonSq; }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // Moves current toward target by at most maxDelta; never overshoots.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
};

// Unit rotation.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    static Quaternion Identity() { return {}; }
    // Rotation by angles in degrees about x, then y, then z (applied z first, as a scene editor
    // does).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Inline: transforms, ray casts and the frame description apply these many times a frame.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    bool operator==(const Quaternion& o) const;
};

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    bool operator==(const Color& o) const;
    static constexpr Color White() { return {1, 1, 1, 1}; }
};

}  // namespace engine
