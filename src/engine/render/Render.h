#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// A renderer's own material: main colour, main texture and named colour properties.
struct Material {
    Color color = Color::White();
    std::string texture;  // a texture name the backend knows; empty for none
    std::map<std::string, Color, std::less<>> colors;

    void SetColor(std::string_view property, Color value) {
        colors.insert_or_assign(std::string(property), value);
    }
    // The named colour, or fallback when the material has none by that name.
    Color GetColor(std::string_view property, Color fallback = Color::White()) const;
    bool HasColor(std::string_view property) const { return colors.find(property) != colors.end(); }
};

// The meshes backends know how to draw.
enum class Mesh { Cube, Tile, Sphere, Pillar };

// What content sets on a mesh renderer.
struct MeshRendererConfig {
    Mesh mesh = Mesh::Cube;
    Material material;
};

// Draws one mesh at its object's transform with its own material instance.
class MeshRenderer final : public Component, public MeshRendererConfig {};

// A perspective camera. The first active one is the main camera.
class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    Color backgroundColor{0.2f, 0.2f, 0.25f, 1};

    static Camera* Main();
};

// What content sets on a particle system.
struct ParticleSystemConfig {
    Color startColor = Color::White();
    int count = 16;
    float lifetime = 0.6f;  // seconds
    float speed = 2.5f;     // units per second
    float size = 0.15f;     // units
    float gravity = 4.0f;   // units per second squared, downward
    float spread = 1.0f;    // 1 = full sphere, 0 = straight up
    std::uint32_t seed = 1;
};

// A burst of particles that plays by itself when its object becomes active. Its particles are a
// pure function of the start time and the seed, so backends need no per-frame state.
class ParticleSystem final : public Component, public ParticleSystemConfig {
public:
    void OnEnable() override;
    // Real time at which the burst began.
    double StartTime() const { return startTime_; }

private:
    double startTime_ = 0;
};

}  // namespace engine
