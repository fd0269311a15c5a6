#include <optional>
#include <string>

#include "EngineFixture.h"
#include "engine/physics/Physics.h"

namespace enginetest {
namespace {

using engine::BoxCollider;
using engine::LayerBit;
using engine::Physics;
using engine::Quaternion;
using engine::Vector3;

constexpr engine::LayerMask kAll = ~0u;

class PhysicsTest : public EngineTest {
protected:
    BoxCollider* Box(const char* name, Vector3 position, Vector3 size = Vector3::One(),
                     int layer = 0, Quaternion rotation = {}) {
        engine::GameObject* object = scene.CreateObject(name);
        object->layer = layer;
        object->GetTransform().localPosition = position;
        object->GetTransform().localRotation = rotation;
        auto* box = object->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    // Name of the object the ray hits, or "" for none.
    static std::string Hit(Vector3 origin, Vector3 direction, float maxDistance = 100,
                           engine::LayerMask mask = kAll) {
        std::optional<engine::RaycastHit> hit =
            Physics::Raycast(origin, direction, maxDistance, mask);
        if (!hit) return "";
        EXPECT_TRUE(hit->gameObject);
        EXPECT_EQ(hit->collider->GetGameObject().name, hit->gameObject->name);
        return hit->gameObject->name;
    }
};

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitOnALayerInTheMaskWithinReach) {
    Box("Far", {0, 0, 10}, Vector3::One(), 1);  // made first: nearness, not order, decides
    Box("Near", {0, 0, 5}, Vector3::One(), 1);
    Box("Other", {0, 0, 2}, Vector3::One(), 2);

    std::optional<engine::RaycastHit> hit =
        Physics::Raycast({0, 0, 0}, {0, 0, 3}, 100, LayerBit(1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name, "Near");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-5f) << "along the unit direction";
    ExpectNear(hit->point, {0, 0, 4.5f});

    struct Case {
        Vector3 origin, direction;
        float maxDistance;
        engine::LayerMask mask;
        const char* expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 100, LayerBit(2), "Other"},
        {{0, 0, 0}, {0, 0, 1}, 100, LayerBit(1) | LayerBit(2), "Other"},
        {{0, 0, 0}, {0, 0, 1}, 100, LayerBit(3), ""},
        {{0, 0, 0}, {0, 0, 1}, 100, 0, ""},
        {{0, 0, 0}, {0, 0, 1}, 4.4f, LayerBit(1), ""},
        {{0, 0, 0}, {0, 0, 1}, 4.6f, LayerBit(1), "Near"},
        {{0, 0, 7}, {0, 0, 1}, 100, kAll, "Far"},
        {{0, 0, 20}, {0, 0, -1}, 100, kAll, "Far"},
        {{0.6f, 0, 0}, {0, 0, 1}, 100, kAll, ""},  // passes beside them all
        {{0, 0, 0}, {0, 0, 0}, 100, kAll, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " reach " << c.maxDistance);
        EXPECT_EQ(Hit(c.origin, c.direction, c.maxDistance, c.mask), c.expected);
    }
}

// A flat tile: a thin box turned a quarter about x so its thin side points up, with an offset
// centre that only a correctly oriented box puts below the origin.
TEST_F(PhysicsTest, RaycastHitsABoxRotatedAboutXWhereItReallyIs) {
    BoxCollider* tile = Box("Tile", {0, 0, 0}, {1, 1, 0.1f}, 0, Quaternion::Euler(90, 0, 0));
    tile->center = {0, 0, 0.5f};  // local +z is world -y once turned
    // World extent: x in [-0.5, 0.5], y in [-0.55, -0.45], z in [-0.5, 0.5].

    std::optional<engine::RaycastHit> down = Physics::Raycast({0, 5, 0}, {0, -1, 0}, 100, kAll);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->distance, 5.45f, 1e-4f);
    ExpectNear(down->point, {0, -0.45f, 0});

    struct Case {
        Vector3 origin, direction;
        const char* expected;
    };
    const Case cases[] = {
        {{0.45f, 5, 0.45f}, {0, -1, 0}, "Tile"},
        {{0, 5, 0.6f}, {0, -1, 0}, ""},
        {{0.6f, 5, 0}, {0, -1, 0}, ""},
        {{0, -5, 0}, {0, 1, 0}, "Tile"},
        {{-5, -0.5f, 0}, {1, 0, 0}, "Tile"},
        {{-5, 0, 0.5f}, {1, 0, 0}, ""},  // where an unturned box would be
        {{-5, 0.5f, 0}, {1, 0, 0}, ""},  // where a box turned the other way would be
        {{-5, -0.5f, 0.4f}, {1, 0, 0}, "Tile"},
        {{0, -0.5f, -5}, {0, 0, 1}, "Tile"},
        {{0, -0.6f, -5}, {0, 0, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        EXPECT_EQ(Hit(c.origin, c.direction), c.expected);
    }

    // Scaling stretches the tile along its own axes.
    tile->GetTransform().localScale = {2, 2, 1};
    EXPECT_EQ(Hit({0.9f, 5, 0.9f}, {0, -1, 0}), "Tile");
    EXPECT_EQ(Hit({1.1f, 5, 0}, {0, -1, 0}), "");
}

TEST_F(PhysicsTest, RaysGrazingCornersAndEndingAtAFaceHitAsTheBoxReallyIs) {
    // A long bar turned about y: its far corners reach out to about x = +-3.57 at z = -+3.50.
    Box("Bar", {0, 0, 0}, {10, 1, 0.1f}, 0, Quaternion::Euler(0, 45, 0));
    Box("Wall", {20, 0, 0}, {1, 4, 4});
    struct Case {
        Vector3 origin, direction;
        float reach;
        const char* expected;
    };
    const Case cases[] = {
        {{3.5f, 5, -3.5f}, {0, -1, 0}, 100, "Bar"},  // at a far corner of the bar
        {{3.6f, 5, -3.6f}, {0, -1, 0}, 100, ""},     // just past it
        {{3.5f, 5, -3.5f}, {0, -1, 0}, 4.49f, ""},   // the top face is 4.5 below the start
        {{3.5f, 5, -3.5f}, {0, -1, 0}, 4.5f, "Bar"},
        {{0, 0, 0.9f}, {1, 0, 0}, 100, "Wall"},       // over the bar's middle, off its corner
        {{-30, 1.9f, 1.9f}, {1, 0, 0}, 100, "Wall"},  // along the wall's edge, far away
        {{-30, 2.1f, 0}, {1, 0, 0}, 100, ""},
        {{19.6f, 0, -10}, {0, 0, 1}, 100, "Wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y << "," << c.origin.z
                                        << " reach " << c.reach);
        EXPECT_EQ(Hit(c.origin, c.direction, c.reach), c.expected);
    }
}

TEST_F(PhysicsTest, RaycastIgnoresBoxesAroundTheOriginAndBehindIt) {
    Box("Around", {0, 0, 0}, {2, 2, 2});
    Box("Behind", {0, 0, -5});
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "");
    Box("Ahead", {0, 0, 5});
    EXPECT_EQ(Hit({0, 0, 0}, {0, 0, 1}), "Ahead");
    EXPECT_EQ(Hit({0, 0, 3}, {0, 0, -1}), "Around") << "from outside, the surrounding box is hit";
}

TEST_F(PhysicsTest, DisabledAndDestroyedCollidersAreNotHit) {
    BoxCollider* near = Box("Near", {0, 0, 3});
    BoxCollider* far = Box("Far", {0, 0, 6});
    const Vector3 origin{0, 0, 0}, forward{0, 0, 1};
    ASSERT_EQ(Hit(origin, forward), "Near");

    near->enabled = false;
    EXPECT_EQ(Hit(origin, forward), "Far") << "component disabled";
    near->enabled = true;
    EXPECT_EQ(Hit(origin, forward), "Near");

    near->GetGameObject().SetActive(false);
    EXPECT_EQ(Hit(origin, forward), "Far") << "object inactive";
    near->GetGameObject().SetActive(true);
    EXPECT_EQ(Hit(origin, forward), "Near");

    engine::GameObject* holder = scene.CreateObject("Holder");
    near->GetTransform().SetParent(&holder->GetTransform(), true);
    holder->SetActive(false);
    EXPECT_EQ(Hit(origin, forward), "Far") << "parent inactive";
    holder->SetActive(true);

    scene.Destroy(holder);
    Step();
    EXPECT_EQ(Hit(origin, forward), "Far") << "destroyed at the end of the frame";
    scene.DestroyImmediate(&far->GetGameObject());
    EXPECT_EQ(Hit(origin, forward), "");
}

}  // namespace
}  // namespace enginetest
