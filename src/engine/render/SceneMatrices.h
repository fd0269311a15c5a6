#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Matrix.h"

namespace engine {

// The object's local-to-world matrix, composed through its parents.
Mat4 WorldMatrix(const Transform& transform);

// View matrix of a camera placed by this transform: world into camera space (x right, y up,
// z forward), scale ignored.
Mat4 ViewMatrix(const Transform& camera);

}  // namespace engine
