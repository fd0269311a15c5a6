#pragma once

#include "engine/math/Math.h"
#include "engine/render/Frame.h"

namespace engine {

class Scene;

// Fills the frame's 3D part from the scene: the main camera, every enabled mesh renderer of an
// active object with the roles its content gave it, the contact shadows of those that cast
// one, the bevelled blocks' open sides and floor shade (kept from the previous frame when the
// blocks did not move), and the particle bursts, farthest first.
void CollectView(Scene& scene, Vector2 screen, Frame& frame);

}  // namespace engine
