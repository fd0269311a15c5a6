/*
 * Turns a scene into the flat lists of a SceneFrame. CollectScene reads the camera first, since
 * pillars and particles use its values, then sorts the enabled renderers into one instance list
 * per mesh kind. From the finished lists it derives ball shadows, the open sides of walls and a
 * blurred floor shade map, and last it adds the particles. AppendBurst works out each particle
 * from the burst's age alone, so no particle state is stepped between frames. The shade map does
 * carry over in the frame and is rebuilt when its key changes.
 */
#include "backends/sdl/SceneDraw.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/render/SceneMatrices.h"

namespace backends {
namespace {

using engine::Color;
using engine::Mat4;
using engine::Vector3;
using engine::ViewMatrix;
using engine::WorldMatrix;

constexpr float kTwoPi = 6.28318530717959f;

std::array<float, 4> ToArray(Color c) { return {c.r, c.g, c.b, c.a}; }

// Stores the top three rows of the matrix row by row, which puts the translation at rows[3],
// rows[7] and rows[11], where the wall code below reads it.
MeshInstance MakeInstance(const Mat4& world, Color color, Color color2) {
    MeshInstance instance;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            instance.rows[row * 4 + column] = world.At(row, column);
    }
    instance.color = ToArray(color);
    instance.color2 = ToArray(color2);
    return instance;
}

// The edges must differ, as their distance is the divisor. With edges 0.55 and 1, x = 0.775 gives
// t = 0.5 and a result of 0.5.
float Smoothstep(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A well-mixed 32-bit hash, so neighbouring seeds and indices give unrelated particles.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and never
// rounds up to 1. The same seed, index and channel give the same number in every frame.
float Unit(std::uint32_t seed, std::uint32_t index, std::uint32_t channel) {
    return static_cast<float>(Hash(seed, index, channel) >> 8) * (1.0f / 16777216.0f);
}

float AverageScale(const Mat4& m) {
    return (m.Column(0).Magnitude() + m.Column(1).Magnitude() + m.Column(2).Magnitude()) / 3.0f;
}

Vector3 Normalized(Vector3 v) {
    float length = v.Magnitude();
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0 ? v * (1.0f / length) : v;
}

// Averages 2 * radius + 1 texels along each row, repeating the edge texel past the ends. The
// result is collected in a separate row, since writing in place would feed blurred values into the
// next sums.
void BlurRows(std::vector<float>& values, int width, int height, int radius) {
    std::vector<float> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        float* line = &values[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(x + k, 0, width - 1)];
            row[static_cast<std::size_t>(x)] = sum / static_cast<float>(2 * radius + 1);
        }
        std::copy(row.begin(), row.end(), line);
    }
}

// width and height are the sizes before the call; afterwards the caller must swap them. This lets
// BlurRows blur the columns as well.
void Transpose(std::vector<float>& values, int width, int height) {
    std::vector<float> t(values.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            t[static_cast<std::size_t>(x) * height + y] =
                values[static_cast<std::size_t>(y) * width + x];
        }
    }
    values.swap(t);
}

// A wall's axis-aligned bounds on the floor plane, in world units.
struct Footprint {
    float minX, maxX, minZ, maxZ;
};

// Rebuilds the blurred wall map when the walls' footprints changed since the last frame.
void UpdateWallShade(const std::vector<MeshInstance>& cubes, WallShade& shade) {
    std::vector<Footprint> feet;
    feet.reserve(cubes.size());
    std::uint64_t key = 1469598103934665603ull;
    // Folds each edge, rounded to 1/256 unit, into the key. The order of the walls counts, and a
    // smaller movement can leave the map as it is.
    auto mix = [&key](float v) {
        key ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 256.0f)));
        key *= 1099511628211ull;
    };
    for (const MeshInstance& c : cubes) {
        const auto& r = c.rows;
        // Half the sum of the absolute row entries bounds a unit cube under any rotation: turned
        // 45 degrees about y it gives 0.5 * (0.707 + 0.707) = 0.707.
        float halfX = 0.5f * (std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]));
        float halfZ = 0.5f * (std::fabs(r[8]) + std::fabs(r[9]) + std::fabs(r[10]));
        Footprint f{r[3] - halfX, r[3] + halfX, r[11] - halfZ, r[11] + halfZ};
        mix(f.minX);
        mix(f.maxX);
        mix(f.minZ);
        mix(f.maxZ);
        feet.push_back(f);
    }
    // The width test keeps an empty map from passing as up to date.
    if (key == shade.key && shade.width > 0) return;
    shade.key = key;
    if (feet.empty()) {
        // A width of 0 is how CollectScene learns that there is no floor shade.
        shade.width = shade.height = 0;
        shade.texels.clear();
        return;
    }
    float minX = feet[0].minX, maxX = feet[0].maxX, minZ = feet[0].minZ, maxZ = feet[0].maxZ;
    for (const Footprint& f : feet) {
        minX = std::min(minX, f.minX);
        maxX = std::max(maxX, f.maxX);
        minZ = std::min(minZ, f.minZ);
        maxZ = std::max(maxZ, f.maxZ);
    }
    constexpr float kMargin = 1.0f;
    constexpr int kMaxSide = WallShade::kMaxSide;
    // The margin leaves the blur room to fade to zero. At 8 texels per unit it is 8 texels wide
    // while the two passes reach 2, so lookups clamped to the border read 0.
    minX -= kMargin;
    minZ -= kMargin;
    maxX += kMargin;
    maxZ += kMargin;
    // Resolution is halved until the longer side fits: 12 units need 96 texels at 8 per unit. If
    // even 1 per unit is too many, the clamps below cut the map at kMaxSide.
    float tpu = 8;
    while (tpu > 1 && std::max(maxX - minX, maxZ - minZ) * tpu > kMaxSide) tpu /= 2;
    int width = std::clamp(static_cast<int>(std::ceil((maxX - minX) * tpu)), 1, kMaxSide);
    int height = std::clamp(static_cast<int>(std::ceil((maxZ - minZ) * tpu)), 1, kMaxSide);
    std::vector<float> values(static_cast<std::size_t>(width) * height, 0.0f);
    for (const Footprint& f : feet) {
        int x0 = std::max(0, static_cast<int>(std::lround((f.minX - minX) * tpu)));
        // The end is exclusive, so walls that touch share no texel: one from 1 to 2 units past the
        // origin fills texels 8 to 15 at 8 per unit.
        int x1 = std::min(width, static_cast<int>(std::lround((f.maxX - minX) * tpu)));
        int z0 = std::max(0, static_cast<int>(std::lround((f.minZ - minZ) * tpu)));
        int z1 = std::min(height, static_cast<int>(std::lround((f.maxZ - minZ) * tpu)));
        for (int z = z0; z < z1; ++z) {
            for (int x = x0; x < x1; ++x) values[static_cast<std::size_t>(z) * width + x] = 1;
        }
    }
    // Two box passes each way make a soft, roughly Gaussian edge about a third of a cell wide.
    int radius = std::max(1, static_cast<int>(std::lround(tpu * 0.18f)));
    for (int pass = 0; pass < 2; ++pass) BlurRows(values, width, height, radius);
    Transpose(values, width, height);
    // The map lies transposed here, hence height before width in this call and the next.
    for (int pass = 0; pass < 2; ++pass) BlurRows(values, height, width, radius);
    Transpose(values, height, width);
    shade.originX = minX;
    shade.originZ = minZ;
    shade.texelsPerUnit = tpu;
    shade.width = width;
    shade.height = height;
    // Darkening of the floor: a little wherever a wall stands close, more where one stands
    // between the point and the light (the blurred map read towards the light by about the
    // walls' height above the floor).
    Vector3 light = Normalized(kLightFrom);
    constexpr float kCastLength = 0.38f;
    // The distance in texels that a ray towards the light covers along the floor while climbing
    // kCastLength. If light.x were half of light.y, 8 texels per unit would give 0.38 * 0.5 * 8 =
    // 1.52.
    float shiftX = light.x * kCastLength / light.y * tpu;
    float shiftZ = light.z * kCastLength / light.y * tpu;
    // Blends the four texels around a fractional position. Clamping first keeps the indices inside
    // the map and makes the cast to int round down, as the values are not negative.
    auto sample = [&values, width, height](float x, float z) {
        x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
        z = std::clamp(z, 0.0f, static_cast<float>(height - 1));
        int x0 = static_cast<int>(x), z0 = static_cast<int>(z);
        int x1 = std::min(x0 + 1, width - 1), z1 = std::min(z0 + 1, height - 1);
        float fx = x - static_cast<float>(x0), fz = z - static_cast<float>(z0);
        auto at = [&](int xi, int zi) { return values[static_cast<std::size_t>(zi) * width + xi]; };
        return (at(x0, z0) * (1 - fx) + at(x1, z0) * fx) * (1 - fz) +
               (at(x0, z1) * (1 - fx) + at(x1, z1) * fx) * fz;
    };
    shade.texels.resize(values.size());
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            float near = values[static_cast<std::size_t>(z) * width + x];
            float cast = sample(static_cast<float>(x) + shiftX, static_cast<float>(z) + shiftZ);
            // Both terms can add up to more than 1, so the sum is clamped before it is scaled to a
            // byte.
            float darken = std::clamp(kNearShade * near + kCastShade * cast, 0.0f, 1.0f);
            shade.texels[static_cast<std::size_t>(z) * width + x] =
                static_cast<std::uint8_t>(std::lround(darken * 255));
        }
    }
}

// Marks each wall's sides and corners that have no wall next to them, on the board's unit grid.
void MarkOpenSides(std::vector<MeshInstance>& cubes) {
    auto cell = [](float v) { return static_cast<std::int64_t>(std::lround(v)); };
    // Packs a position into three 20-bit fields. The mask keeps negative cells inside their field,
    // and y counts in quarter units, so walls at different heights are not taken for neighbours.
    auto key = [&cell](float x, float y, float z) {
        return (cell(x) & 0xFFFFF) << 40 | (cell(y * 4) & 0xFFFFF) << 20 | (cell(z) & 0xFFFFF);
    };
    std::unordered_set<std::int64_t> occupied;
    occupied.reserve(cubes.size() * 2);
    // Every wall has to be in the set before the first lookup, or walls later in the list would
    // read as open space.
    for (const MeshInstance& c : cubes) occupied.insert(key(c.rows[3], c.rows[7], c.rows[11]));
    for (MeshInstance& c : cubes) {
        float x = c.rows[3], y = c.rows[7], z = c.rows[11];
        // One bit per direction: 1 and 2 for +x and -x, 4 and 8 for +z and -z, the rest for
        // diagonals. A lone wall gets 255, one with a single neighbour at +x gets 254.
        int open = 0;
        if (!occupied.count(key(x + 1, y, z))) open |= 1;
        if (!occupied.count(key(x - 1, y, z))) open |= 2;
        if (!occupied.count(key(x, y, z + 1))) open |= 4;
        if (!occupied.count(key(x, y, z - 1))) open |= 8;
        // Free diagonals: the inside corner of an L of walls gets its bit of edge too.
        if (!occupied.count(key(x + 1, y, z + 1))) open |= 16;
        if (!occupied.count(key(x - 1, y, z + 1))) open |= 32;
        if (!occupied.count(key(x + 1, y, z - 1))) open |= 64;
        if (!occupied.count(key(x - 1, y, z - 1))) open |= 128;
        c.extra[1] = static_cast<float>(open);
    }
}

}  // namespace

// Appends the particles alive at this moment, placing them by closed formulas of the age, so
// skipped frames do not alter their paths. now must come from the same clock as StartTime().
void AppendBurst(const engine::ParticleSystem& system, const Mat4& world, double now,
                 Vector3 cameraRight, Vector3 cameraUp, std::vector<SpriteInstance>& out) {
    float age = static_cast<float>(now - system.StartTime());
    if (age < 0 || system.count <= 0 || system.lifetime <= 0 || age > system.lifetime) return;
    float worldScale = AverageScale(world);
    // Gravity pulls along the system's own down axis, so a burst turned to face the camera
    // still falls down the screen.
    Vector3 down = Normalized(world.TransformVector({0, -1, 0}));
    float spread = std::clamp(system.spread, 0.0f, 1.0f);
    for (int i = 0; i < system.count; ++i) {
        auto index = static_cast<std::uint32_t>(i);
        // Lives run from 65% to 100% of the lifetime, so a lifetime of 2 gives 1.3 to 2 and no
        // particle outlasts the age test above.
        float life = system.lifetime * (0.65f + 0.35f * Unit(system.seed, index, 0));
        if (age > life) continue;
        // An evenly drawn cosine covers the sphere evenly. Spread 0 sends everything along local
        // +y, 0.5 fills the upper half and 1 the whole sphere.
        float cosTheta = 1.0f - 2.0f * spread * Unit(system.seed, index, 1);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = kTwoPi * Unit(system.seed, index, 2);
        Vector3 direction{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        float speed = system.speed * (0.55f + 0.45f * Unit(system.seed, index, 3));
        // Light air drag: particles slow down instead of flying off in straight lines.
        constexpr float kDrag = 1.2f;
        // The integral of a speed that decays exponentially; the distance levels off at speed /
        // kDrag, so a speed of 6 never carries beyond 5 units.
        float travelled = speed * (1.0f - std::exp(-kDrag * age)) / kDrag;
        // The flight is in local units and scaled by the matrix, whereas the fall is added in
        // world space and needs worldScale itself.
        Vector3 position = world.TransformPoint(direction * travelled) +
                           down * (0.5f * system.gravity * age * age * worldScale);
        // Stays 0 for the first 55% of a life and reaches 1 at its end, where the particle is
        // transparent and at 40% of its size.
        float fade = Smoothstep(0.55f, 1.0f, age / life);
        float half = 0.5f * system.size * worldScale * (0.7f + 0.6f * Unit(system.seed, index, 4)) *
                     (1.0f - 0.6f * fade);
        float spin = kTwoPi * Unit(system.seed, index, 5) +
                     age * (Unit(system.seed, index, 6) - 0.5f) * 14.0f;
        float flutter = std::cos(age * (4.0f + 7.0f * Unit(system.seed, index, 7)) +
                                 kTwoPi * Unit(system.seed, index, 8));
        // Narrowing and widening looks like tumbling; the floor of 0.25 keeps a particle from
        // vanishing when edge-on.
        float widthScale = 0.25f + 0.75f * std::fabs(flutter);
        float cs = std::cos(spin), sn = std::sin(spin);
        // Both axes are turned within the camera's right-up plane, so the sprite keeps facing the
        // viewer as it spins.
        Vector3 ax = (cameraRight * cs + cameraUp * sn) * (half * widthScale);
        Vector3 ay = (cameraUp * cs - cameraRight * sn) * (half * 0.7f);
        float shade = 0.9f + 0.2f * Unit(system.seed, index, 9);
        Color c = system.startColor;
        SpriteInstance sprite;
        sprite.center = {position.x, position.y, position.z};
        sprite.axisX = {ax.x, ax.y, ax.z};
        sprite.axisY = {ay.x, ay.y, ay.z};
        sprite.roundness = 0.35f;
        sprite.softness = 0;
        sprite.color = {std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade),
                        std::min(1.0f, c.b * shade), c.a * (1.0f - fade)};
        out.push_back(sprite);
    }
}

// Pass the same frame each time, since wallShade is compared with the last call's. Without a
// camera hasCamera is false and the other camera fields keep their earlier values.
void CollectScene(engine::Scene& scene, engine::Vector2 screen, SceneFrame& frame) {
    for (auto& list : frame.meshes) list.clear();
    frame.sphereSkins.clear();
    frame.ballShadows.clear();
    frame.particles.clear();
    frame.hasCamera = false;

    engine::Camera* camera = scene.FindObjectOfType<engine::Camera>();
    if (camera) {
        const engine::Transform& t = camera->GetTransform();
        float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
        // Keeps the half angle well below 90 degrees, where its tangent would grow without bound.
        float fov = std::clamp(camera->fieldOfView, 1.0f, 170.0f);
        frame.viewProjection =
            Mat4::Perspective(fov, aspect, kNearPlane, kFarPlane) * ViewMatrix(t);
        frame.cameraPosition = t.Position();
        frame.cameraRight = t.Rotation() * Vector3{1, 0, 0};
        frame.cameraUp = t.Rotation() * Vector3{0, 1, 0};
        frame.cameraForward = t.Rotation() * Vector3{0, 0, 1};
        frame.clear = camera->backgroundColor;
        frame.clear.a = 1;
        frame.hasCamera = true;
    }

    // Stands for "no tile seen" and is tested as such when the shadows are placed.
    float floorTop = -1e30f;
    struct Ball {
        Vector3 center;
        float radius;
    };
    // Shadows wait until the loop ends, because the floor height is known only after all tiles
    // were visited.
    std::vector<Ball> balls;
    for (engine::MeshRenderer* renderer : scene.FindObjectsOfType<engine::MeshRenderer>()) {
        if (!renderer->enabled) continue;
        Mat4 world = WorldMatrix(renderer->GetTransform());
        const engine::Material& material = renderer->material;
        switch (renderer->mesh) {
        case engine::Mesh::Cube:
            frame.meshes[0].push_back(MakeInstance(world, material.color, material.color));
            break;
        case engine::Mesh::Tile:
            frame.meshes[1].push_back(MakeInstance(world, material.color, material.color));
            floorTop = std::max(floorTop, world.At(1, 3));
            break;
        case engine::Mesh::Sphere: {
            frame.meshes[2].push_back(MakeInstance(world, material.color, material.color));
            // Added in step with meshes[2], so one index finds both a ball and its skin.
            frame.sphereSkins.push_back(material.texture);
            // Half the mean of the x and z scales: with both at 1 it gives 0.5.
            float radius = 0.25f * (world.Column(0).Magnitude() + world.Column(2).Magnitude());
            balls.push_back({world.TransformPoint({0, 0, 0}), radius});
            break;
        }
        case engine::Mesh::Pillar: {
            Color top = material.GetColor("_Color", material.color);
            // Without a fog colour of its own a pillar fades to the clear colour, which the camera
            // block must have set by now.
            Color fog = material.GetColor("_FogColor", frame.clear);
            frame.meshes[3].push_back(MakeInstance(world, top, fog));
            break;
        }
        }
    }

    // A soft contact shadow under the ball, cast away from the light by its height.
    Vector3 light = Normalized(kLightFrom);
    for (const Ball& ball : balls) {
        // Balls past the limit are drawn without a shadow.
        if (frame.ballShadows.size() == kMaxBallShadows) break;
        // With no tile in the scene the ball's own underside serves as the floor.
        float ground = floorTop > -1e29f ? floorTop : ball.center.y - ball.radius;
        // The length of the light ray from the ball's centre to the floor: 0.5 above it with
        // light.y at 0.8 gives 0.625. The bound of 0.2 stops a low light from throwing the shadow
        // far away.
        float lift = std::max(0.0f, ball.center.y - ground) / std::max(light.y, 0.2f);
        frame.ballShadows.push_back({ball.center.x - light.x * lift, ball.center.z - light.z * lift,
                                     ball.radius * 1.3f, 0.32f});
    }

    MarkOpenSides(frame.meshes[0]);
    UpdateWallShade(frame.meshes[0], frame.wallShade);
    frame.floorShadeValid = frame.wallShade.width > 0;

    double now = scene.GetClock().RealTime();
    for (engine::ParticleSystem* system : scene.FindObjectsOfType<engine::ParticleSystem>()) {
        if (!system->enabled) continue;
        AppendBurst(*system, WorldMatrix(system->GetTransform()), now, frame.cameraRight,
                    frame.cameraUp, frame.particles);
    }
    // Back to front: particles write depth (the frame has one render state), so a nearer one
    // drawn first would cut its transparent corners out of those behind it.
    Vector3 eye = frame.cameraPosition, forward = frame.cameraForward;
    // Depth is measured along the view direction, not as distance from the eye, and the larger
    // depth sorts first.
    std::sort(
        frame.particles.begin(), frame.particles.end(),
        [eye, forward](const SpriteInstance& a, const SpriteInstance& b) {
            auto depth = [&](const SpriteInstance& s) {
                return Vector3::Dot(Vector3{s.center[0], s.center[1], s.center[2]} - eye, forward);
            };
            return depth(a) > depth(b);
        });
}

}  // namespace backends
