#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "engine/render/Frame.h"
#include "engine/render/Render.h"

namespace engine {

// The particles of one burst at time now (engine real time), as camera-facing quads. A pure
// function of the system's settings, its start time, its world matrix and now.
void AppendBurst(const ParticleSystem& system, const Mat4& world, double now, Vector3 cameraRight,
                 Vector3 cameraUp, std::vector<Sprite>& out);

}  // namespace engine
