#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// A renderer's own material: main colour, main texture and fog colour.
struct Material {
    Color color = Color::White();
    std::string texture;  // a texture name the backend knows; empty for none
    // What a renderer with fog fades into as it goes down.
    Color fogColor = Color::White();
};

// What content sets on a mesh renderer. Its roles in the picture are set there, never taken
// from the mesh's shape.
struct MeshRendererConfig {
    Mesh mesh = Mesh::Cube;
    Material material;
    // A raised block: its top edges are bevelled where no bevelled block stands next to it, and
    // it darkens the floor around it and in its shadow.
    bool bevel = false;
    // Casts a soft round shadow on the floor below it.
    bool castsShadow = false;
    // Fades into the material's fog colour as it goes down.
    bool fog = false;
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
