#pragma once

#include <vector>

#include "engine/render/Frame.h"

namespace engine {

// Floor darkening right beside a bevelled block, and in a block's full shadow.
inline constexpr float kNearShade = 0.14f;
inline constexpr float kCastShade = 0.16f;

// Sets each bevelled mesh's open sides: those with no bevelled mesh next to it on the unit grid.
void MarkOpenSides(std::vector<FrameMesh>& meshes);

// Rebuilds the floor's darkening from the bevelled meshes' footprints, blurred, when they moved
// since shade was last built (its key says); unchanged otherwise.
void UpdateFloorShade(const std::vector<FrameMesh>& meshes, FloorShade& shade);

}  // namespace engine
