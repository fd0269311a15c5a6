#pragma once

namespace engine {

// The meshes backends know how to draw.
enum class Mesh { Cube, Tile, Sphere, Pillar };

}  // namespace engine
