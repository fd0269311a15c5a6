/*
 * Gathers the 3D part of a frame from the scene: camera, meshes, contact shadows, floor shade and
 * particles. CollectView empties the lists but keeps floorShade, whose key lets it be reused. The
 * order matters: the camera comes first because particles are built on its axes, and the mesh list
 * must be finished before shadows and block shading are worked out from it. Particles are sorted
 * last, once all systems have added theirs.
 */
#include "engine/render/SceneView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/BlockShading.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/SceneMatrices.h"

namespace engine {
namespace {

FrameMesh MakeMesh(const MeshRenderer& renderer, const Mat4& world) {
    FrameMesh mesh;
    mesh.mesh = renderer.mesh;
    for (int row = 0; row < 3; ++row) {
        // Keeps the first three rows, so the translation lands at indices 3, 7 and 11, where
        // Position() and the block shading read it.
        for (int column = 0; column < 4; ++column)
            mesh.world[static_cast<std::size_t>(row * 4 + column)] = world.At(row, column);
    }
    const Material& material = renderer.material;
    mesh.color = material.color;
    mesh.fog = renderer.fog;
    // Without fog the mesh's own colour is used, so a fade towards fogColor would change nothing.
    mesh.fogColor = renderer.fog ? material.fogColor : material.color;
    mesh.skin = material.texture;
    mesh.bevel = renderer.bevel;
    mesh.castsShadow = renderer.castsShadow;
    return mesh;
}

void CollectCamera(Scene& scene, Vector2 screen, FrameCamera& out) {
    // Starts from the defaults, so a scene that has lost its camera does not keep the last one;
    // present is set only at the end.
    out = FrameCamera{};
    Camera* camera = scene.FindObjectOfType<Camera>();
    if (!camera) return;
    const Transform& t = camera->GetTransform();
    // A screen with no height would otherwise divide by zero.
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    float fov = std::clamp(camera->fieldOfView, 1.0f, 170.0f);
    out.viewProjection = Mat4::Perspective(fov, aspect, kNearPlane, kFarPlane) * ViewMatrix(t);
    out.position = t.Position();
    out.right = t.Rotation() * Vector3{1, 0, 0};
    out.up = t.Rotation() * Vector3{0, 1, 0};
    out.forward = t.Rotation() * Vector3{0, 0, 1};
    out.clear = camera->backgroundColor;
    out.clear.a = 1;
    out.present = true;
}

}  // namespace

void CollectView(Scene& scene, Vector2 screen, Frame& frame) {
    frame.meshes.clear();
    frame.shadows.clear();
    frame.particles.clear();
    CollectCamera(scene, screen, frame.camera);

    // Shadows fall on the highest floor tile, or straight below their caster without one.
    float floorTop = -1e30f;
    struct Caster {
        Vector3 center;
        float radius;
    };
    // Casters wait in a list because a tile later in the loop can still raise floorTop.
    std::vector<Caster> casters;
    for (MeshRenderer* renderer : scene.CachedObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled) continue;
        Mat4 world = WorldMatrix(renderer->GetTransform());
        frame.meshes.push_back(MakeMesh(*renderer, world));
        if (renderer->mesh == Mesh::Tile) floorTop = std::max(floorTop, world.At(1, 3));
        if (renderer->castsShadow) {
            // Half the average of the x and z scales: 0.5 for a mesh at scale 1.
            float radius = 0.25f * (world.Column(0).Magnitude() + world.Column(2).Magnitude());
            casters.push_back({world.TransformPoint({0, 0, 0}), radius});
        }
    }

    // A soft contact shadow under each caster, cast away from the light by its height.
    Vector3 light = kLightFrom * (1.0f / kLightFrom.Magnitude());
    for (const Caster& caster : casters) {
        // The huge negative start value means no tile was found; the ground is then taken one
        // radius below the caster's centre.
        float ground = floorTop > -1e29f ? floorTop : caster.center.y - caster.radius;
        // Distance along the light's direction down to the ground. For a centre 0.5 above it, this
        // is 0.5 / 0.838 = 0.597, which moves the shadow by +0.175 in x and +0.275 in z. A caster
        // below the ground gets no shift.
        float lift = std::max(0.0f, caster.center.y - ground) / std::max(light.y, 0.2f);
        frame.shadows.push_back({caster.center.x - light.x * lift, caster.center.z - light.z * lift,
                                 caster.radius * 1.3f, 0.32f});
    }

    MarkOpenSides(frame.meshes);
    UpdateFloorShade(frame.meshes, frame.floorShade);

    // Read once, so every burst in the frame is drawn for the same moment.
    double now = scene.GetClock().RealTime();
    for (ParticleSystem* system : scene.CachedObjectsOfType<ParticleSystem>()) {
        if (!system->enabled) continue;
        AppendBurst(*system, WorldMatrix(system->GetTransform()), now, frame.camera.right,
                    frame.camera.up, frame.particles);
    }
    // Back to front: particles write depth, so a nearer one drawn first would cut its
    // transparent corners out of those behind it.
    Vector3 eye = frame.camera.position, forward = frame.camera.forward;
    std::sort(
        frame.particles.begin(), frame.particles.end(),
        [eye, forward](const Sprite& a, const Sprite& b) {
            // Depth is measured along the view direction, not as straight distance from the eye.
            auto depth = [&](const Sprite& s) {
                return Vector3::Dot(Vector3{s.center[0], s.center[1], s.center[2]} - eye, forward);
            };
            return depth(a) > depth(b);
        });
}

}  // namespace engine
