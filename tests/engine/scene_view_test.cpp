/*
 * Builds small scenes in code, collects each into a Frame and checks the plain numbers that come
 * out: matrices, mesh lists, shadows, the floor shade map and particle sprites. SceneViewTest sets
 * up a camera above a board; its tests add pieces with Renderer or Wall and then collect. A frame
 * holds the scene as it stood at that call, so changes made afterwards show only once the scene is
 * collected again. BurstTest goes round the frame and asks AppendBurst directly for the sprites at
 * a chosen time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/math/Matrix.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/SceneMatrices.h"
#include "engine/render/SceneView.h"

namespace {

using engine::Frame;
using engine::Mat4;
using engine::Quaternion;
using engine::Vector3;

struct Ndc {
    float x, y, z;
};

// Divides clip space by its fourth component to reach normalised device coordinates, where the
// visible range is -1 to 1 on each axis. The point must be in front of the camera: at the camera's
// own depth the divisor is zero.
Ndc Project(const Mat4& viewProjection, Vector3 p) {
    auto clip = viewProjection.Project(p);
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
}

// A board seen the way the content places its camera: above, looking straight down.
class SceneViewTest : public ::testing::Test {
protected:
    // The 90 degree pitch points the camera down -y, which makes world +z the top of the screen.
    // The height of 20 is also the distance to the ground at y = 0, and the field of view test
    // works from that same number.
    SceneViewTest() {
        scene.MakeCurrent();
        cameraObject = scene.CreateObject("Camera");
        cameraObject->GetTransform().localPosition = {0, 20, 0};
        cameraObject->GetTransform().localRotation = Quaternion::Euler(90, 0, 0);
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->fieldOfView = 40;
        camera->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    }

    // The position is local: with a parent it is an offset from that parent, without one it is the
    // place in the world. The renderer is returned so that a test can set its material and flags
    // before collecting.
    engine::MeshRenderer* Renderer(engine::Mesh mesh, Vector3 position,
                                   engine::Transform* parent = nullptr) {
        engine::GameObject* object = scene.CreateObject("Piece", parent);
        object->GetTransform().localPosition = position;
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->mesh = mesh;
        return renderer;
    }

    // Starts from an empty Frame each time, so nothing from an earlier collection can hide a
    // missing item. The default screen is portrait.
    Frame Collect(engine::Vector2 screen = {540, 960}) {
        Frame frame;
        engine::CollectView(scene, screen, frame);
        return frame;
    }

    // Keeps the frame's order, so with one kind of mesh the index follows the order in which the
    // test created the pieces. The results are copies and outlive a later reassignment of the
    // frame.
    std::vector<engine::FrameMesh> MeshesOf(const Frame& frame, engine::Mesh mesh) {
        std::vector<engine::FrameMesh> out;
        for (const engine::FrameMesh& m : frame.meshes) {
            if (m.mesh == mesh) out.push_back(m);
        }
        return out;
    }

    // A wall as content makes one: a bevelled cube.
    engine::MeshRenderer* Wall(Vector3 position) {
        auto* wall = Renderer(engine::Mesh::Cube, position);
        wall->bevel = true;
        return wall;
    }

    // The pointers below refer to objects made through this scene and are not deleted by the
    // fixture.
    engine::Scene scene;
    engine::GameObject* cameraObject;
    engine::Camera* camera;
};

TEST_F(SceneViewTest, WorldPlusXIsRightAndPlusZIsUpOnScreen) {
    Frame frame = Collect();
    // Stops here if no camera was found, as the matrix used below would mean nothing.
    ASSERT_TRUE(frame.camera.present);
    Ndc centre = Project(frame.camera.viewProjection, {0, 0, 0});
    Ndc right = Project(frame.camera.viewProjection, {2, 0, 0});
    Ndc up = Project(frame.camera.viewProjection, {0, 0, 2});
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.y, 0, 1e-5f);
    // Only the direction matters here. At distance 20 the visible half width is about 4.1, so x =
    // 2 lands near 0.49, far above the 0.05 limit.
    EXPECT_GT(right.x, 0.05f);
    EXPECT_NEAR(right.y, 0, 1e-5f);
    EXPECT_GT(up.y, 0.05f);
    EXPECT_NEAR(up.x, 0, 1e-5f);
    // Nearer the camera is nearer in depth, and both lie inside the depth range.
    Ndc nearer = Project(frame.camera.viewProjection, {0, 5, 0});
    EXPECT_LT(nearer.z, centre.z);
    EXPECT_GT(nearer.z, -1);
    EXPECT_LT(centre.z, 1);
}

TEST_F(SceneViewTest, FieldOfViewIsVerticalAndAspectFollowsTheScreen) {
    // Half the height of ground in view: 20 units away with half of the 40 degree angle gives 20 *
    // tan(20°), about 7.28. A point that far up must land exactly on the screen's top edge, y = 1.
    float halfHeight = 20 * std::tan(20.0f * 3.14159265f / 180.0f);
    for (engine::Vector2 screen : {engine::Vector2{540, 960}, engine::Vector2{1920, 1080}}) {
        Frame frame = Collect(screen);
        EXPECT_NEAR(Project(frame.camera.viewProjection, {0, 0, halfHeight}).y, 1, 1e-4f);
        // The vertical extent stays the same for both screens and only the width changes: about
        // 4.1 units for 540 x 960 and 12.9 for 1920 x 1080.
        float halfWidth = halfHeight * screen.x / screen.y;
        EXPECT_NEAR(Project(frame.camera.viewProjection, {halfWidth, 0, 0}).x, 1, 1e-4f);
    }
}

// Takes the hierarchy's own TransformPoint as the reference and expects the single combined matrix
// to agree with it. The uneven scales matter: with equal ones, applying scale and rotation in the
// wrong order would give the same result.
TEST_F(SceneViewTest, WorldMatrixMatchesTheTransformHierarchy) {
    engine::GameObject* parent = scene.CreateObject("Parent");
    parent->GetTransform().localPosition = {1, 2, 3};
    parent->GetTransform().localRotation = Quaternion::Euler(10, 70, -30);
    parent->GetTransform().localScale = {2, 0.5f, 1.5f};
    engine::GameObject* child = scene.CreateObject("Child", &parent->GetTransform());
    child->GetTransform().localPosition = {-0.5f, 1, 0.25f};
    child->GetTransform().localRotation = Quaternion::Euler(90, 0, 0);
    child->GetTransform().localScale = {1, 20, 1};
    Mat4 world = engine::WorldMatrix(child->GetTransform());
    // The origin checks translation alone; the other two points bring rotation and scale in.
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{0.5f, -0.5f, 0.5f}, Vector3{-1, 2, 3}}) {
        Vector3 expected = child->GetTransform().TransformPoint(p);
        Vector3 actual = world.TransformPoint(p);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
}

TEST_F(SceneViewTest, GathersActiveRenderersWithTheirColoursAndRoles) {
    auto* wall = Wall({1, -0.38f, 0});
    wall->material.color = {1, 0, 0, 1};
    Renderer(engine::Mesh::Cube, {3, -0.38f, 3});
    Renderer(engine::Mesh::Tile, {0, -0.5f, 0});
    auto* pillar = Renderer(engine::Mesh::Pillar, {0, -10.501f, 0});
    pillar->material.color = {0, 1, 0, 1};
    pillar->fog = true;
    pillar->material.fogColor = {0.1f, 0.2f, 0.3f, 1};
    // Its fog colour differs from its own colour on purpose, so the check below can tell which of
    // the two reached the frame.
    auto* plainPillar = Renderer(engine::Mesh::Pillar, {1, -10.501f, 0});
    plainPillar->material.color = {0.5f, 0.5f, 0.5f, 1};
    plainPillar->material.fogColor = {0.9f, 0.9f, 0.9f, 1};  // no fog: not used
    engine::GameObject* ball = scene.CreateObject("Ball");
    ball->GetTransform().localPosition = {-2, -0.15f, 1};
    // The sphere sits at its parent's origin, so its world position comes wholly from the ball
    // while the 0.7 scale is its own.
    auto* sphere = Renderer(engine::Mesh::Sphere, {}, &ball->GetTransform());
    sphere->GetTransform().localScale = {0.7f, 0.7f, 0.7f};
    sphere->material.texture = "dots:#FF0000:#FFFFFF";
    sphere->castsShadow = true;
    // A second sphere without the role casts nothing.
    Renderer(engine::Mesh::Sphere, {4, -0.15f, 4});
    // Two separate ways to leave the frame: an inactive object here and a disabled component
    // below. Both are cubes, so the count of two cubes covers them together.
    auto* hidden = Renderer(engine::Mesh::Cube, {5, 0, 5});
    hidden->GetGameObject().SetActive(false);
    Renderer(engine::Mesh::Cube, {6, 0, 6})->enabled = false;

    Frame frame = Collect();
    auto cubes = MeshesOf(frame, engine::Mesh::Cube);
    auto spheres = MeshesOf(frame, engine::Mesh::Sphere);
    auto pillars = MeshesOf(frame, engine::Mesh::Pillar);
    ASSERT_EQ(cubes.size(), 2u);
    EXPECT_EQ(MeshesOf(frame, engine::Mesh::Tile).size(), 1u);
    ASSERT_EQ(spheres.size(), 2u);
    ASSERT_EQ(pillars.size(), 2u);
    // The matrix is stored row by row: elements 3, 7 and 11 hold the translation and element 0 the
    // x scale when there is no rotation.
    EXPECT_FLOAT_EQ(cubes[0].world[3], 1);  // translation x
    EXPECT_FLOAT_EQ(cubes[0].world[7], -0.38f);
    EXPECT_FLOAT_EQ(cubes[0].color.r, 1);
    EXPECT_TRUE(cubes[0].bevel);
    EXPECT_FALSE(cubes[1].bevel);
    EXPECT_EQ(cubes[1].openSides, 0);  // no bevel, no open sides
    // The ball's child carries its parent's position and its own scale.
    EXPECT_FLOAT_EQ(spheres[0].world[3], -2);
    EXPECT_FLOAT_EQ(spheres[0].world[11], 1);
    EXPECT_FLOAT_EQ(spheres[0].world[0], 0.7f);
    EXPECT_EQ(spheres[0].skin, "dots:#FF0000:#FFFFFF");
    // Fog: the fog colour where given the role, the mesh's own colour (no fade) otherwise.
    EXPECT_TRUE(pillars[0].fog);
    EXPECT_FLOAT_EQ(pillars[0].color.g, 1);
    EXPECT_FLOAT_EQ(pillars[0].fogColor.b, 0.3f);
    EXPECT_FALSE(pillars[1].fog);
    EXPECT_EQ(pillars[1].fogColor, pillars[1].color);
    // Only the shadow caster gets a contact shadow, near its feet; the walls a shade map.
    ASSERT_EQ(frame.shadows.size(), 1u);
    // The half unit of tolerance leaves room for the shadow to be shifted a little from the ball's
    // centre at (-2, 1).
    EXPECT_NEAR(frame.shadows[0].x, -2, 0.5f);
    EXPECT_NEAR(frame.shadows[0].z, 1, 0.5f);
    EXPECT_GT(frame.floorShade.width, 0);
    EXPECT_FLOAT_EQ(frame.camera.clear.b, 0.4f);

    // A later frame follows the scene: an object shown again, a piece added, one destroyed.
    hidden->GetGameObject().SetActive(true);
    Renderer(engine::Mesh::Tile, {1, -0.5f, 0});
    // The pointer plainPillar must not be used after this.
    scene.DestroyImmediate(&plainPillar->GetGameObject());
    frame = Collect();
    // The wall, the plain cube and the one shown again; the cube with the disabled renderer still
    // stays out.
    EXPECT_EQ(MeshesOf(frame, engine::Mesh::Cube).size(), 3u);
    EXPECT_EQ(MeshesOf(frame, engine::Mesh::Tile).size(), 2u);
    EXPECT_EQ(MeshesOf(frame, engine::Mesh::Pillar).size(), 1u);
}

// The cube stands where a wall could, with only the bevel missing. A width of zero is how a frame
// says it has no shade map.
TEST_F(SceneViewTest, OnlyBevelledBlocksShadeTheFloor) {
    Renderer(engine::Mesh::Cube, {0, -0.38f, 0});
    EXPECT_EQ(Collect().floorShade.width, 0);
}

TEST_F(SceneViewTest, FloorDarkensBesideWallsMostlyAwayFromTheLight) {
    auto* wall = Wall({0, -0.38f, 0});
    Frame frame;
    engine::CollectView(scene, {540, 960}, frame);
    // Bound to the frame itself, so the lambda below reads the newest map after each CollectView
    // into the same frame.
    const engine::FloorShade& shade = frame.floorShade;
    // Turns a world position into a texel: the offset from the map's origin times the texels per
    // unit, cut to a whole number, then row tz, column tx. There is no bounds check, so the point
    // must lie inside the map.
    auto at = [&shade](float x, float z) {
        int tx = static_cast<int>((x - shade.originX) * shade.texelsPerUnit);
        int tz = static_cast<int>((z - shade.originZ) * shade.texelsPerUnit);
        return static_cast<int>(shade.texels[static_cast<std::size_t>(tz) * shade.width + tx]);
    };
    ASSERT_GT(shade.width, 0);
    EXPECT_GT(at(0, 0), 60);
    // The light comes from -x, -z: shadows fall towards +x and +z.
    EXPECT_GT(at(0.62f, 0), at(-0.62f, 0) + 10);
    EXPECT_GT(at(0, 0.62f), at(0, -0.62f) + 10);
    EXPECT_GT(at(-0.62f, 0), 0);  // still a little darker right next to the wall
    EXPECT_LT(at(-0.95f, -0.95f), 3);
    // The key stays equal while the walls stay put and changes when one moves, so comparing keys
    // is enough to notice a new map without comparing texels.
    std::uint64_t key = shade.key;
    engine::CollectView(scene, {540, 960}, frame);
    EXPECT_EQ(frame.floorShade.key, key);
    wall->GetTransform().localPosition = {1, -0.38f, 0};
    engine::CollectView(scene, {540, 960}, frame);
    EXPECT_NE(frame.floorShade.key, key);
    EXPECT_GT(at(1, 0), 60);
}

TEST_F(SceneViewTest, WallsKnowWhichSidesAreOpen) {
    // An L of three walls: corner at the origin, one to the east, one to the north.
    Wall({0, -0.38f, 0});
    Wall({1, -0.38f, 0});
    Wall({0, -0.38f, 1});
    Frame frame = Collect();
    ASSERT_EQ(frame.meshes.size(), 3u);
    // Relies on the meshes coming out in creation order: 0 is the corner, 1 the east wall, 2 the
    // north wall.
    auto open = [&frame](int i) {
        return static_cast<int>(frame.meshes[static_cast<std::size_t>(i)].openSides);
    };
    constexpr int kEast = 1, kWest = 2, kNorth = 4, kSouth = 8, kNorthEast = 16;
    // The mask 15 keeps the four side bits and drops the corner bits. Neighbours to the east and
    // north close those sides, leaving 2 + 8 = 10.
    EXPECT_EQ(open(0) & 15, kWest | kSouth);
    EXPECT_TRUE(open(0) & kNorthEast);  // the inside corner of the L
    EXPECT_EQ(open(1) & 15, kEast | kNorth | kSouth);
    EXPECT_EQ(open(2) & 15, kEast | kWest | kNorth);
}

// Particle bursts are drawn from their settings and the clock alone.
class BurstTest : public ::testing::Test {
protected:
    // Gravity is zero so that movement comes from speed alone until a test asks for more.
    BurstTest() {
        scene.MakeCurrent();
        object = scene.CreateObject("Burst");
        system = object->AddComponent<engine::ParticleSystem>();  // starts at real time 0
        system->count = 24;
        system->lifetime = 1;
        system->speed = 3;
        system->gravity = 0;
        system->seed = 5;
    }

    // As the burst starts at time 0, now is also its age in seconds. The two vectors are the right
    // and up of a camera looking straight down, which lays the sprites flat in the xz plane. The
    // world matrix is worked out on each call, so a test may turn the object between calls.
    std::vector<engine::Sprite> At(double now) {
        std::vector<engine::Sprite> out;
        engine::AppendBurst(*system, engine::WorldMatrix(object->GetTransform()), now, {1, 0, 0},
                            {0, 0, 1}, out);
        return out;
    }

    engine::Scene scene;
    engine::GameObject* object;
    engine::ParticleSystem* system;
};

TEST_F(BurstTest, IsAPureFunctionOfTimeAndSeed) {
    auto a = At(0.3);
    auto b = At(0.3);
    ASSERT_EQ(a.size(), 24u);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, not nearly: the same inputs must repeat the same arithmetic.
        EXPECT_EQ(a[i].center, b[i].center);
        EXPECT_EQ(a[i].color, b[i].color);
    }
    system->seed = 6;
    auto c = At(0.3);
    ASSERT_FALSE(c.empty());
    EXPECT_NE(c[0].center, a[0].center);
    // Nothing before the burst or once every particle's life is over.
    EXPECT_TRUE(At(-0.01).empty());
    EXPECT_TRUE(At(1.01).empty());
}

TEST_F(BurstTest, ParticlesSpreadOutFadeAndShrink) {
    auto early = At(0.05);
    // Some particles may already have ended by now, so only emptiness is ruled out. That is needed
    // because mean divides by the number of sprites.
    auto late = At(0.6);
    ASSERT_EQ(early.size(), 24u);
    ASSERT_FALSE(late.empty());
    auto mean = [](const std::vector<engine::Sprite>& v, auto f) {
        float sum = 0;
        for (const auto& s : v) sum += f(s);
        return sum / static_cast<float>(v.size());
    };
    auto distance = [](const engine::Sprite& s) {
        return std::sqrt(s.center[0] * s.center[0] + s.center[1] * s.center[1] +
                         s.center[2] * s.center[2]);
    };
    auto alpha = [](const engine::Sprite& s) { return s.color[3]; };
    auto size = [](const engine::Sprite& s) { return std::hypot(s.axisY[0], s.axisY[2]); };
    // The age grows twelvefold from 0.05 to 0.6, so a factor of three leaves room for particles
    // that do not move at a steady speed.
    EXPECT_GT(mean(late, distance), mean(early, distance) * 3);
    EXPECT_LT(mean(late, alpha), mean(early, alpha));
    EXPECT_LT(mean(late, size), mean(early, size));
}

TEST_F(BurstTest, NoSpreadGoesUpAndGravityPullsAlongTheSystemsDown) {
    system->spread = 0;
    for (const auto& s : At(0.2)) {
        EXPECT_NEAR(s.center[0], 0, 1e-4f);
        EXPECT_GT(s.center[1], 0.1f);
    }
    // Turned to face a top-down camera, "down" is world -z: the burst falls down the screen.
    system->speed = 0;
    system->gravity = 4;
    object->GetTransform().localRotation = Quaternion::Euler(90, 0, 0);
    for (const auto& s : At(0.5)) {
        EXPECT_NEAR(s.center[2], -0.5f, 1e-3f);
        EXPECT_NEAR(s.center[1], 0, 1e-3f);
    }
}

}  // namespace
