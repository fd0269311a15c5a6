/*
 * Builds the box, tile and sphere meshes in memory as interleaved vertices and 16-bit triangle
 * indices. Each function starts from an empty MeshData and numbers its triangles by the order in
 * which the vertices are appended, so the two arrays have to change together. Nothing is shared
 * between calls.
 */
#include "backends/gles/Meshes.h"

#include <cmath>
#include <numbers>

namespace backends {

MeshData BoxMesh(bool ends) {
    MeshData mesh;
    std::vector<float>& v = mesh.vertices;
    std::vector<std::uint16_t>& idx = mesh.indices;
    struct Face {
        float n[3], u[3], w[3];
    };
    // Tangents chosen so cross(u, w) = n: counter-clockwise from outside in a right-handed frame.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The top and bottom stand last in the table, so stopping after four faces leaves out exactly
    // those two.
    for (int i = 0; i < (ends ? 6 : 4); ++i) {
        const Face& f = faces[i];
        // The face's first vertex number, taken before its corners are added: the third face
        // starts after 64 floats, so at 64 / 8 = 8.
        auto base = static_cast<std::uint16_t>(v.size() / kVertexFloats);
        for (const auto& c : corners) {
            // Faces do not share corners, because each needs its own normal. Face 0 with corner
            // (-1, -1) gives (0.5, -0.5, -0.5).
            for (int k = 0; k < 3; ++k)
                v.push_back(0.5f * (f.n[k] + c[0] * f.u[k] + c[1] * f.w[k]));
            for (int k = 0; k < 3; ++k) v.push_back(f.n[k]);
            v.push_back(0.5f * (c[0] + 1));
            v.push_back(0.5f * (c[1] + 1));
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<std::uint16_t>(base + k));
    }
    return mesh;
}

MeshData TileMesh() {
    MeshData mesh;
    std::vector<float>& v = mesh.vertices;
    // A quad in the local x-y plane whose face looks along local -z.
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        v.insert(v.end(), {c[0], c[1], 0, 0, 0, -1, c[0] + 0.5f, c[1] + 0.5f});
    }
    // The corners run counter-clockwise seen from +z, so the indices take them the other way round
    // to face -z.
    mesh.indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

MeshData SphereMesh() {
    MeshData mesh;
    std::vector<float>& v = mesh.vertices;
    std::vector<std::uint16_t>& idx = mesh.indices;
    // Smooth to a fraction of a pixel at the sizes the ball is seen; every vertex costs time on a
    // software rasteriser.
    constexpr int kRings = 16, kSegments = 32;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i <= kRings; ++i) {
        float lat = (static_cast<float>(i) / kRings - 0.5f) * kPi;
        // The last column repeats the first one's positions with u = 1; sharing them would run the
        // whole texture backwards across the last segment. 17 x 33 = 561 vertices stay well within
        // 16-bit indices.
        for (int j = 0; j <= kSegments; ++j) {
            float lon = static_cast<float>(j) / kSegments * 2 * kPi;
            float x = std::cos(lat) * std::cos(lon), y = std::sin(lat),
                  z = std::cos(lat) * std::sin(lon);
            v.insert(v.end(), {0.5f * x, 0.5f * y, 0.5f * z, x, y, z,
                               static_cast<float>(j) / kSegments, static_cast<float>(i) / kRings});
        }
    }
    auto at = [](int i, int j) { return static_cast<std::uint16_t>(i * (kSegments + 1) + j); };
    for (int i = 0; i < kRings; ++i) {
        for (int j = 0; j < kSegments; ++j) {
            // Up crossed with rising longitude points outwards, which makes this order
            // counter-clockwise from outside.
            idx.insert(idx.end(), {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j),
                                   at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

}  // namespace backends
