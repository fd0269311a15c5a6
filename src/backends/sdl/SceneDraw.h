#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/gles/DrawList.h"
#include "engine/math/Math.h"
#include "engine/math/Matrix.h"

namespace engine {
class Scene;
class ParticleSystem;
}  // namespace engine

namespace backends {

// Fills frame from the scene's active renderers, camera and particle bursts. Keeps the wall
// shade from the previous frame when the walls did not move.
void CollectScene(engine::Scene& scene, engine::Vector2 screen, SceneFrame& frame);

// The particles of one burst at time now (engine real time), as camera-facing quads. A pure
// function of the system's settings, its start time, its world matrix and now.
void AppendBurst(const engine::ParticleSystem& system, const engine::Mat4& world, double now,
                 engine::Vector3 cameraRight, engine::Vector3 cameraUp,
                 std::vector<SpriteInstance>& out);

}  // namespace backends
