/*
 * Checks the engine's vectors, colours, rotations and transforms against tables of worked values,
 * mostly given as input and expected result. Rotations and transforms are also run forwards and
 * back, which must return the starting point. Float results are compared within a tolerance,
 * except where landing exactly on a value is the point of the test.
 */
#include <cmath>

#include "EngineFixture.h"
#include "engine/math/Math.h"

namespace enginetest {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

TEST(MathTest, VectorsAndColoursAreEqualBelowASquaredDistanceOfTenToTheMinusTen) {
    struct Case {
        Vector3 a, b;
        bool equal;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true},
        {{0, 0, 0}, {9e-6f, 0, 0}, true},           // 8.1e-11
        {{0, 0, 0}, {1.1e-5f, 0, 0}, false},        // 1.21e-10
        {{0, 0, 0}, {6e-6f, 6e-6f, 0}, true},       // 7.2e-11
        {{0, 0, 0}, {6e-6f, 6e-6f, 6e-6f}, false},  // 1.08e-10: every axis counts
        {{1, 2, 3}, {1, 2, 3}, true},
        {{1, 2, 3}, {1, 2, 3.001f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.z);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equality has to give the same answer with the sides swapped.
        EXPECT_EQ(c.b == c.a, c.equal);
        // Vector2 has no z, so it can share the expected answer only when z does not differ. The
        // row with 6e-6 on all three axes would come to 7.2e-11 in two dimensions, which is equal,
        // not different.
        if (c.a.z == c.b.z) {
            EXPECT_EQ((Vector2{c.a.x, c.a.y} == Vector2{c.b.x, c.b.y}), c.equal);
        }
        // Alpha is 1 on both sides and adds nothing to the distance.
        EXPECT_EQ((Color{c.a.x, c.a.y, c.a.z, 1} == Color{c.b.x, c.b.y, c.b.z, 1}), c.equal);
    }
}

TEST(MathTest, MoveTowardsStepsByAtMostTheDeltaAndNeverOvershoots) {
    struct Case {
        Vector3 from, to;
        float maxDelta;
        Vector3 expected;
    };
    // The target {3, 4, 0} is 5 away, so a step of 2.5 goes halfway, to {1.5, 2, 0}, while 5 and
    // 50 both stop on it. In the last two rows the distance is 0, where dividing by it to get a
    // direction would give no number.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}}, {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},  {{0, 0, 0}, {3, 4, 0}, 50, {3, 4, 0}},
        {{1, 1, 1}, {1, 1, 1}, 1, {1, 1, 1}},  {{2, 0, 0}, {2, 0, 0}, 0, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectNear(Vector3::MoveTowards(c.from, c.to, c.maxDelta), c.expected, 1e-6f);
    }

    // Stepping repeatedly lands exactly on the target and stays there.
    const Vector3 start{-1, 2, 0.5f}, target{4, -3, 2};
    Vector3 p = start;
    // The distance is the root of 52.25, about 7.23, so steps of 0.37 arrive on the 20th; the
    // other 20 check that the point stays put.
    for (int i = 0; i < 40; ++i) {
        Vector3 next = Vector3::MoveTowards(p, target, 0.37f);
        EXPECT_LE(Vector3::Distance(p, next), 0.37f + 1e-5f);
        // The dot product compares the way still to go with the original direction: positive
        // before the target, 0 on it and negative once past it.
        EXPECT_GE(Vector3::Dot(target - next, target - start), 0)
            << "passed the target at step " << i;
        p = next;
    }
    // Each axis is compared by itself because the == of Vector3 would accept a point that is
    // merely close.
    EXPECT_EQ(p.x, target.x);
    EXPECT_EQ(p.y, target.y);
    EXPECT_EQ(p.z, target.z);
}

TEST(MathTest, RoundHalfEvenSendsExactHalvesToTheEvenNeighbour) {
    // Each row is an input and its result. Halves are exact in a double even near a million, so
    // 1000000.5 is a true tie and goes down to 1000000, while 1000001.5 goes up to 1000002. A
    // result of -0.0 for -0.5 also passes, as it compares equal to 0.
    const double cases[][2] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {0.5, 0},
        {1.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-3.5, -4},
        {2.49, 2},
        {2.51, 3},
        {-2.51, -3},
        {7, 7},
        {0, 0},
        {-7.2, -7},
        {1e6 + 0.5, 1e6},
        {1e6 + 1.5, 1e6 + 2},
        {0.4999999999, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::RoundHalfEven(c[0]), c[1]) << c[0];
}

TEST(MathTest, EulerRotatesAboutZThenXThenY) {
    struct Case {
        Vector3 euler, in, out;
    };
    // The rows with one angle fix the direction of each turn; those with two fix the order. For
    // {90, 90, 0}, the x turn leaves +x alone and the y turn takes it to -z; with y first, it
    // would end at +y.
    const Case cases[] = {
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{90, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 180}, {1, 2, 3}, {-1, -2, 3}},
        // Composite: z first, then x, then y.
        {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        Quaternion q = Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z);
        ExpectNear(q * c.in, c.out, 1e-5f);
        // Inverse must undo the turn, whatever the order of the angles.
        ExpectNear(q.Inverse() * (q * c.in), c.in, 1e-5f);
    }
    Quaternion q = Quaternion::Euler(30, 45, 60);
    EXPECT_EQ(q, (Quaternion{-q.x, -q.y, -q.z, -q.w})) << "q and -q are one rotation";
    // Makes sure that == does not simply accept any two rotations.
    EXPECT_FALSE(q == Quaternion::Identity());
    EXPECT_EQ(Quaternion::AngleAxis(90, {0, 2, 0}), Quaternion::Euler(0, 90, 0))
        << "axis length ignored";
}

class TransformMathTest : public EngineTest {};

// Uneven scales above turned children skew the space, which one combined position, rotation and
// scale cannot describe. The round trip therefore checks that each parent in the chain is undone
// properly, in both directions and at all three depths.
TEST_F(TransformMathTest, TransformPointAndItsInverseRoundTripUnderMovedRotatedScaledParents) {
    engine::GameObject* grand = scene.CreateObject("Grand");
    grand->GetTransform().localPosition = {1, 2, 3};
    grand->GetTransform().localRotation = Quaternion::Euler(30, 45, 60);
    grand->GetTransform().localScale = {2, 3, 0.5f};
    engine::GameObject* parent = scene.CreateObject("Parent", &grand->GetTransform());
    parent->GetTransform().localPosition = {-4, 0, 2};
    parent->GetTransform().localRotation = Quaternion::Euler(90, 0, 0);
    parent->GetTransform().localScale = {1, 2, 1};
    engine::GameObject* leaf = scene.CreateObject("Leaf", &parent->GetTransform());
    leaf->GetTransform().localPosition = {0.5f, -1, 3};
    leaf->GetTransform().localRotation = Quaternion::Euler(0, -30, 10);

    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2.5f, 7, 0.25f}};
    for (const engine::GameObject* o : {grand, parent, leaf}) {
        const engine::Transform& t = o->GetTransform();
        for (Vector3 p : points) {
            SCOPED_TRACE(o->name);
            ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p);
            ExpectNear(t.TransformPoint(t.InverseTransformPoint(p)), p);
        }
    }
    // The world position is the parent's transform of the local one, and SetPosition inverts it.
    ExpectNear(leaf->GetTransform().Position(),
               parent->GetTransform().TransformPoint({0.5f, -1, 3}));
    // The new position is in world space, so it has to be carried back through both parents to
    // become the local one.
    leaf->GetTransform().SetPosition({9, 8, 7});
    ExpectNear(leaf->GetTransform().Position(), {9, 8, 7});

    // A known case: scaled by 2 and turned a quarter about y, local +x lands at world -z.
    engine::GameObject* simple = scene.CreateObject("Simple");
    simple->GetTransform().localPosition = {10, 0, 0};
    simple->GetTransform().localRotation = Quaternion::Euler(0, 90, 0);
    simple->GetTransform().localScale = {2, 2, 2};
    // Scaling makes {1, 0, 0} into {2, 0, 0}, the turn takes that to {0, 0, -2}, and the position
    // is added last.
    ExpectNear(simple->GetTransform().TransformPoint({1, 0, 0}), {10, 0, -2});
    ExpectNear(simple->GetTransform().InverseTransformPoint({10, 0, -2}), {1, 0, 0});
    // Down stays one unit long despite the scale of 2, and a turn about y does not move it.
    ExpectNear(simple->GetTransform().Down(), {0, -1, 0});
}

}  // namespace
}  // namespace enginetest
