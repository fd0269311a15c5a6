#pragma once

#include <cstdint>
#include <vector>

namespace backends {

// Vertex layout of the meshes: position, normal, uv.
inline constexpr int kVertexFloats = 8;

// A mesh as plain arrays: kVertexFloats floats a vertex, three indices a triangle, wound
// counter-clockwise from outside in a right-handed frame.
struct MeshData {
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// A unit box about the origin; without its top and bottom (ends false) it is the base blocks'
// tube, whose ends are never seen.
MeshData BoxMesh(bool ends);
// A unit quad in the local x-y plane whose face looks along local -z.
MeshData TileMesh();
// A UV sphere of diameter 1 (u = longitude, v = latitude from the south pole).
MeshData SphereMesh();

}  // namespace backends
