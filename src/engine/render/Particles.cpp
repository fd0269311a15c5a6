/*
 * Computes a burst's particles directly from its age instead of stepping them from frame to frame.
 * AppendBurst derives each particle's life, direction, speed, size and spin from Unit, which
 * hashes the seed, the particle's index and a channel number. The same inputs therefore give the
 * same sprites, and no particle state is stored. Each random property has its own channel; sharing
 * one would tie two properties together.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530717959f;

// Rises from 0 to 1 between the edges with a flat start and end. The edges must differ, as their
// difference is the divisor.
float Smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A well-mixed 32-bit hash, so neighbouring seeds and indices give unrelated particles.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// A value from 0 up to but not including 1. It keeps the top 24 bits of the hash, as many as a
// float holds exactly, so nothing rounds up to 1.
float Unit(std::uint32_t seed, std::uint32_t index, std::uint32_t channel) {
    return static_cast<float>(Hash(seed, index, channel) >> 8) * (1.0f / 16777216.0f);
}

float AverageScale(const Mat4& m) {
    return (m.Column(0).Magnitude() + m.Column(1).Magnitude() + m.Column(2).Magnitude()) / 3.0f;
}

// A zero vector comes back unchanged instead of being divided by zero.
Vector3 Normalized(Vector3 v) {
    float length = v.Magnitude();
    return length > 0 ? v * (1.0f / length) : v;
}

}  // namespace

void AppendBurst(const ParticleSystem& system, const Mat4& world, double now, Vector3 cameraRight,
                 Vector3 cameraUp, std::vector<Sprite>& out) {
    float age = static_cast<float>(now - system.StartTime());
    // Nothing is drawn before the start, after the longest possible life, or for settings that
    // would give no particles or a division by zero below.
    if (age < 0 || system.count <= 0 || system.lifetime <= 0 || age > system.lifetime) return;
    float worldScale = AverageScale(world);
    // Gravity pulls along the system's own down axis, so a burst turned to face the camera
    // still falls down the screen.
    Vector3 down = Normalized(world.TransformVector({0, -1, 0}));
    float spread = std::clamp(system.spread, 0.0f, 1.0f);
    for (int i = 0; i < system.count; ++i) {
        auto index = static_cast<std::uint32_t>(i);
        // Lives run from 65% to 100% of the lifetime, so a lifetime of 0.6 ends particles between
        // 0.39 and 0.6 seconds and the burst thins out gradually.
        float life = system.lifetime * (0.65f + 0.35f * Unit(system.seed, index, 0));
        if (age > life) continue;
        // An even spread of the cosine covers the sphere evenly, without crowding at the pole.
        // Spread 0 gives 1, straight up; 0.5 reaches down to 0, the upper half; 1 reaches -1, the
        // full sphere.
        float cosTheta = 1.0f - 2.0f * spread * Unit(system.seed, index, 1);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = kTwoPi * Unit(system.seed, index, 2);
        Vector3 direction{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        float speed = system.speed * (0.55f + 0.45f * Unit(system.seed, index, 3));
        // Light air drag: particles slow down instead of flying off in straight lines.
        constexpr float kDrag = 1.2f;
        // Distance covered when speed decays by exp(-kDrag * age). It levels off at speed / kDrag,
        // so a speed of 2.4 never carries a particle beyond 2 units.
        float travelled = speed * (1.0f - std::exp(-kDrag * age)) / kDrag;
        // The matrix already scales the travelled part; the fall is added in world space and needs
        // worldScale to match.
        Vector3 position = world.TransformPoint(direction * travelled) +
                           down * (0.5f * system.gravity * age * age * worldScale);
        // Stays 0 for the first 55% of the particle's life, then rises to 1 at its end, where
        // alpha reaches 0 and the size 40%.
        float fade = Smoothstep(0.55f, 1.0f, age / life);
        float half = 0.5f * system.size * worldScale * (0.7f + 0.6f * Unit(system.seed, index, 4)) *
                     (1.0f - 0.6f * fade);
        float spin = kTwoPi * Unit(system.seed, index, 5) +
                     age * (Unit(system.seed, index, 6) - 0.5f) * 14.0f;
        float flutter = std::cos(age * (4.0f + 7.0f * Unit(system.seed, index, 7)) +
                                 kTwoPi * Unit(system.seed, index, 8));
        // Narrows and widens the quad as if it were tumbling, but never below a quarter of its
        // width, so it does not vanish edge-on.
        float widthScale = 0.25f + 0.75f * std::fabs(flutter);
        float cs = std::cos(spin), sn = std::sin(spin);
        Vector3 ax = (cameraRight * cs + cameraUp * sn) * (half * widthScale);
        Vector3 ay = (cameraUp * cs - cameraRight * sn) * (half * 0.7f);
        float shade = 0.9f + 0.2f * Unit(system.seed, index, 9);
        Color c = system.startColor;
        Sprite sprite;
        sprite.center = {position.x, position.y, position.z};
        sprite.axisX = {ax.x, ax.y, ax.z};
        sprite.axisY = {ay.x, ay.y, ay.z};
        sprite.roundness = 0.35f;
        sprite.softness = 0;
        sprite.color = {std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade),
                        std::min(1.0f, c.b * shade), c.a * (1.0f - fade)};
        out.push_back(sprite);
    }
}

}  // namespace engine
