#include "engine/math/Math.h"

#include <numbers>

namespace engine {

double RoundHalfEven(double value) {
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 delta = target - current;
    float distance = delta.Magnitude();
    if (distance <= maxDelta || distance == 0) return target;
    // A step that ends within the equality tolerance lands on the target exactly: float rounding
    // must not leave a point that counts as arrived yet sits a hair short of it.
    Vector3 moved = current + delta * (maxDelta / distance);
    return moved == target ? target : moved;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    float length = axis.Magnitude();
    if (length == 0) return Identity();
    float half = degrees * std::numbers::pi_v<float> / 360.0f;
    float s = std::sin(half) / length;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

bool Quaternion::operator==(const Quaternion& o) const {
    // q and -q are the same rotation.
    float dot = x * o.x + y * o.y + z * o.z + w * o.w;
    return std::fabs(dot) > 1.0f - 1e-6f;
}

bool Color::operator==(const Color& o) const {
    float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    return dr * dr + dg * dg + db * db + da * da < kEqualityEpsilonSq;
}

}  // namespace engine
