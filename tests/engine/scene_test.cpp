/*
 * Tests the scene: building a hierarchy of objects, searching it, running component hooks and
 * taking objects away again. Recorder components add "Object:Hook" entries to a shared log, which
 * Seen reads and TakeSeen empties, so a test clears it before the action it is about and then
 * compares the exact order. Step runs frames. The expected order is Awake and OnEnable inside the
 * creating call, Start ahead of the first Update in a following frame, and OnDisable before
 * OnDestroy on removal. Ref handles tell whether an object still exists, where a raw pointer would
 * dangle.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Template.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Scene;
using engine::Template;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Has no hooks and so leaves no trace in the log; the id tells the tests which instance a search
// returned.
class Marker : public engine::Component {
public:
    int id = 0;
};

class Partner : public engine::Component {};

// Looks for its partner while waking, which only works once the whole batch is built.
class Looker : public engine::Component {
public:
    bool sawPartner = false;
    void Awake() override {
        sawPartner = GetGameObject().GetScene().FindObjectOfType<Partner>() != nullptr;
        See("Looker:Awake");
    }
};

using SceneTest = EngineTest;

std::vector<std::string> Only(const std::vector<std::string>& seen, const std::string& hook) {
    std::vector<std::string> result;
    for (const auto& s : seen) {
        // The length check keeps the subtraction from wrapping around on entries shorter than the
        // hook. For "A:Update" and "Update" the comparison starts at 8 - 6 = 2 and matches; an
        // entry equal to the hook alone is left out.
        if (s.size() > hook.size() && s.compare(s.size() - hook.size(), hook.size(), hook) == 0) {
            result.push_back(s);
        }
    }
    return result;
}

TEST_F(SceneTest, ObjectsHoldNameLayerActiveFlagAndAHierarchyOfTransforms) {
    GameObject* root = scene.CreateObject("Root");
    GameObject* arm = scene.CreateObject("Arm", &root->GetTransform());
    GameObject* leg = scene.CreateObject("Leg", &root->GetTransform());
    GameObject* deep = scene.CreateObject("Arm", &leg->GetTransform());
    leg->layer = 5;

    EXPECT_EQ(arm->name, "Arm");
    EXPECT_EQ(leg->layer, 5);
    EXPECT_EQ(&arm->GetScene(), &scene);
    EXPECT_EQ(root->GetTransform().ChildCount(), 2u);
    EXPECT_EQ(arm->GetTransform().Parent(), &root->GetTransform());
    // Find looks at direct children only, or down a path of names.
    EXPECT_EQ(root->GetTransform().Find("Arm"), &arm->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("Leg"), &leg->GetTransform());
    EXPECT_EQ(leg->GetTransform().Find("Arm"), &deep->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("Leg/Arm"), &deep->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("Missing"), nullptr);
    EXPECT_EQ(root->GetTransform().Find("Arm/Leg"), nullptr);

    root->GetTransform().localPosition = {1, 2, 3};
    root->GetTransform().localRotation = Quaternion::Euler(0, 90, 0);
    root->GetTransform().localScale = {2, 2, 2};
    arm->GetTransform().localPosition = {1, 0, 0};
    // The local offset (1, 0, 0) doubles to (2, 0, 0), the quarter turn about y takes it to (0, 0,
    // -2), and the root's (1, 2, 3) brings it to (1, 2, 1).
    ExpectNear(arm->GetTransform().Position(), {1, 2, 1});
    EXPECT_EQ(arm->GetTransform().Rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(arm->GetTransform().LossyScale(), {2, 2, 2});

    // Re-parenting keeps the world pose when asked to, and the local one otherwise.
    arm->GetTransform().SetParent(&leg->GetTransform(), true);
    ExpectNear(arm->GetTransform().Position(), {1, 2, 1});
    EXPECT_EQ(arm->GetTransform().Rotation(), Quaternion::Euler(0, 90, 0));
    // Two objects called Arm now sit under Leg, and neither is a direct child of the root.
    EXPECT_EQ(root->GetTransform().Find("Arm"), nullptr);
    // Without the second argument the local values stay as they are, so at the top level the world
    // position becomes equal to them.
    arm->GetTransform().SetParent(nullptr);
    ExpectNear(arm->GetTransform().Position(), arm->GetTransform().localPosition);
    EXPECT_EQ(leg->GetTransform().ChildCount(), 1u);

    root->SetActive(false);
    // Deactivating the root leaves the child's own flag alone and changes only its state in the
    // hierarchy; the arm was detached above and is not affected.
    EXPECT_TRUE(leg->ActiveSelf());
    EXPECT_FALSE(leg->ActiveInHierarchy());
    EXPECT_TRUE(arm->ActiveInHierarchy());
}

TEST_F(SceneTest, RefsReadEmptyOnceTheirObjectOrComponentIsDestroyed) {
    GameObject* object = scene.CreateObject("Doomed");
    auto* recorder = object->AddComponent<Recorder>();
    Ref<GameObject> objectRef(object);
    Ref<Recorder> componentRef(recorder);
    Ref<engine::Component> baseRef = componentRef;
    ASSERT_EQ(objectRef.Get(), object);
    ASSERT_EQ(baseRef.Get(), recorder);

    scene.DestroyImmediate(object);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(baseRef.Get(), nullptr);

    // New objects reuse the freed table slots, never the handles.
    for (int i = 0; i < 4; ++i) scene.CreateObject("New")->AddComponent<Recorder>();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
}

TEST(SceneHandleTest, AHandleFromADestroyedSceneNeverResolvesInALaterScene) {
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Marker>> markers;
    {
        Scene first;
        for (int i = 0; i < 8; ++i) {
            GameObject* o = first.CreateObject("Old");
            objects.emplace_back(o);
            markers.emplace_back(o->AddComponent<Marker>());
        }
    }
    Scene second;
    // Thirty-two new pairs follow eight old ones, so a handle checked by slot alone, or by a count
    // that starts again with each scene, could match a new object here.
    for (int i = 0; i < 32; ++i) second.CreateObject("New")->AddComponent<Marker>()->id = i;
    for (const auto& ref : objects) EXPECT_FALSE(ref);
    for (const auto& ref : markers) EXPECT_FALSE(ref);
}

TEST_F(SceneTest, FindObjectOfTypeTakesTheFirstActiveInCreationOrder) {
    auto make = [&](const char* name, int id, bool active) {
        GameObject* o = scene.CreateObject(name);
        o->AddComponent<Marker>()->id = id;
        o->SetActive(active);
        return o;
    };
    GameObject* first = make("First", 1, true);
    make("Hidden", 2, false);
    make("Third", 3, true);
    // A child of the first object but created after the third, which shows that results come in
    // creation order and not in the order of the hierarchy.
    GameObject* under = scene.CreateObject("Under", &first->GetTransform());
    under->AddComponent<Marker>()->id = 4;
    scene.CreateObject("Plain");

    auto ids = [](const std::vector<Marker*>& found) {
        std::vector<int> result;
        for (const Marker* m : found) result.push_back(m->id);
        return result;
    };
    EXPECT_EQ(scene.FindObjectOfType<Marker>()->id, 1);
    EXPECT_THAT(ids(scene.FindObjectsOfType<Marker>()), ElementsAre(1, 3, 4));
    EXPECT_THAT(ids(scene.FindObjectsOfType<Marker>(true)), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(scene.FindObjectOfType<Partner>(), nullptr);

    // Inactive parents hide their children; removing the first keeps the order of the rest.
    first->SetActive(false);
    // Turning First off also hides marker 4 below it, which leaves 3, as 2 was inactive from the
    // start.
    EXPECT_EQ(scene.FindObjectOfType<Marker>()->id, 3);
    EXPECT_EQ(scene.FindObjectOfType<Marker>(true)->id, 1);
    scene.DestroyImmediate(first);
    Step();
    scene.CreateObject("Late")->AddComponent<Marker>()->id = 5;
    EXPECT_THAT(ids(scene.FindObjectsOfType<Marker>(true)), ElementsAre(2, 3, 5));
}

TEST_F(SceneTest, TheKeptSearchFollowsEveryChangeAFreshSearchWouldSee) {
    GameObject* parent = scene.CreateObject("Parent");
    GameObject* child = scene.CreateObject("Child", &parent->GetTransform());
    GameObject* loose = scene.CreateObject("Loose");
    GameObject* hidden = scene.CreateObject("Hidden");
    hidden->SetActive(false);
    // Reads the kept result after a change, so it has been filled before the next one; a change
    // that failed to refresh it would then show as a difference from the fresh search.
    auto same = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(scene.CachedObjectsOfType<Marker>(), scene.FindObjectsOfType<Marker>());
    };
    same("nothing to find");
    child->AddComponent<Marker>();
    same("a component added");
    parent->SetActive(false);
    same("the parent deactivated");
    parent->SetActive(true);
    loose->AddComponent<Marker>();
    loose->GetTransform().SetParent(&hidden->GetTransform());
    same("moved under an inactive object");
    hidden->SetActive(true);
    same("that object activated");
    scene.Destroy(parent);
    Step();
    same("destroyed at the frame's end");
    scene.CreateObject("Late")->AddComponent<Marker>();
    same("a new object");
    // What is left is the marker on Loose, active again with its parent, and the one on Late;
    // Child went with Parent.
    EXPECT_EQ(scene.CachedObjectsOfType<Marker>().size(), 2u);
}

TEST_F(SceneTest, InstantiateBuildsTheHierarchyAndWakesActiveComponentsInsideTheCall) {
    Template crate("Crate", [](GameObject& root) {
        root.AddComponent<Recorder>();
        GameObject* lid = root.GetScene().CreateObject("Lid", &root.GetTransform());
        lid->GetTransform().localPosition = {0, 1, 0};
        lid->AddComponent<Recorder>();
        GameObject* hidden = root.GetScene().CreateObject("Hidden", &root.GetTransform());
        // Deactivated before the component is added, so the Recorder never sees an active object
        // during the build.
        hidden->SetActive(false);
        hidden->AddComponent<Recorder>();
        // Nothing wakes while the hierarchy is half built.
        EXPECT_THAT(Seen(), IsEmpty());
    });
    GameObject* shelf = scene.CreateObject("Shelf");
    shelf->GetTransform().localPosition = {10, 0, 0};
    shelf->GetTransform().localRotation = Quaternion::Euler(0, 90, 0);
    shelf->GetTransform().localScale = {2, 2, 2};
    const Quaternion tilt = Quaternion::Euler(0, 0, 90);

    // The position and rotation are world values: Position() has to give (10, 0, 5) although the
    // shelf is moved, turned and scaled.
    GameObject* made = scene.Instantiate(crate, {10, 0, 5}, tilt, &shelf->GetTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_THAT(TakeSeen(),
                ElementsAre("Crate:Awake", "Crate:OnEnable", "Lid:Awake", "Lid:OnEnable"));
    EXPECT_EQ(made->name, "Crate");
    EXPECT_EQ(made->GetTransform().Parent(), &shelf->GetTransform());
    ExpectNear(made->GetTransform().Position(), {10, 0, 5});
    EXPECT_EQ(made->GetTransform().Rotation(), tilt);
    engine::Transform* lid = made->GetTransform().Find("Lid");
    ASSERT_NE(lid, nullptr);
    ExpectNear(lid->Position(), made->GetTransform().TransformPoint({0, 1, 0}));

    // The inactive child wakes on its first activation, and only then.
    Step();
    EXPECT_THAT(Only(TakeSeen(), "Start"), ElementsAre("Crate:Start", "Lid:Start"));
    GameObject& hidden = made->GetTransform().Find("Hidden")->GetGameObject();
    hidden.SetActive(true);
    EXPECT_THAT(TakeSeen(), ElementsAre("Hidden:Awake", "Hidden:OnEnable"));
    hidden.SetActive(false);
    hidden.SetActive(true);
    EXPECT_THAT(TakeSeen(), ElementsAre("Hidden:OnDisable", "Hidden:OnEnable"));
}

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdateInTheNextFrame) {
    Template spark("Spark", [](GameObject& root) { root.AddComponent<Recorder>(); });
    GameObject* spawner = scene.CreateObject("Spawner");
    auto* recorder = spawner->AddComponent<Recorder>();
    recorder->onUpdate = [&](Recorder& self) {
        // The check limits this to the spawner's first Update. The new object wakes inside the
        // call but gets no Update in that frame.
        if (self.updates == 1) scene.Instantiate(spark, {}, {});
    };
    EXPECT_THAT(TakeSeen(), ElementsAre("Spawner:Awake", "Spawner:OnEnable"));

    Step();
    EXPECT_THAT(TakeSeen(),
                ElementsAre("Spawner:Start", "Spawner:Update", "Spark:Awake", "Spark:OnEnable"));
    Step();
    // Start hooks run ahead of the whole update pass: Spark starts before Spawner updates,
    // although Spawner was created first.
    EXPECT_THAT(TakeSeen(), ElementsAre("Spark:Start", "Spawner:Update", "Spark:Update"));
    Step();
    EXPECT_THAT(TakeSeen(), ElementsAre("Spawner:Update", "Spark:Update"));
}

TEST_F(SceneTest, DeactivationDisablesTheSubtreeAndStopsItsRoutines) {
    GameObject* parent = scene.CreateObject("Parent");
    auto* parentRecorder = parent->AddComponent<Recorder>();
    GameObject* child = scene.CreateObject("Child", &parent->GetTransform());
    auto* childRecorder = child->AddComponent<Recorder>();
    GameObject* sleeper = scene.CreateObject("Sleeper", &parent->GetTransform());
    sleeper->AddComponent<Recorder>();
    // Already inactive when the parent is turned off and on below, so it adds nothing to the log
    // either time.
    sleeper->SetActive(false);
    auto forever = []() -> engine::Routine {
        for (;;) co_await engine::NextFrame{};
    };
    parentRecorder->StartRoutine(forever());
    childRecorder->StartRoutine(forever());
    Step();
    TakeSeen();

    // Hooks go down from parent to child, and the routines of both are ended, as the counts right
    // after the call show.
    parent->SetActive(false);
    EXPECT_THAT(TakeSeen(), ElementsAre("Parent:OnDisable", "Child:OnDisable"));
    EXPECT_EQ(parentRecorder->RunningRoutineCount(), 0u);
    EXPECT_EQ(childRecorder->RunningRoutineCount(), 0u);
    Step(3);
    EXPECT_THAT(TakeSeen(), IsEmpty());

    // Back on: enabled again, but never woken or started twice; the inactive child stays asleep.
    parent->SetActive(true);
    EXPECT_THAT(TakeSeen(), ElementsAre("Parent:OnEnable", "Child:OnEnable"));
    // Start is missing from this frame, as both ran it in the frame before the deactivation.
    Step();
    EXPECT_THAT(TakeSeen(), ElementsAre("Parent:Update", "Child:Update"));
}

TEST_F(SceneTest, UpdatesKeepCreationOrderThroughChangesMadeDuringTheFrame) {
    GameObject* a = scene.CreateObject("A");
    auto* first = a->AddComponent<Recorder>();
    GameObject* b = scene.CreateObject("B");
    b->AddComponent<Recorder>();
    GameObject* c = scene.CreateObject("C");
    c->AddComponent<Recorder>();
    GameObject* d = scene.CreateObject("D");
    auto* last = d->AddComponent<Recorder>();
    GameObject* idle = scene.CreateObject("Idle");
    idle->AddComponent<Host>();
    Step();
    // D got its Start in the frame above, so once A turns it back on it can update in that same
    // pass.
    d->SetActive(false);
    TakeSeen();

    // Earlier objects changed from a later one's Update take effect from the next frame; later
    // ones at once.
    first->onUpdate = [&](Recorder&) {
        // B and C come after A in the update order, so neither gets an Update in this frame; D is
        // also still ahead and does.
        b->SetActive(false);
        scene.DestroyImmediate(c);
        d->SetActive(true);
        // Left in place, the hook would run again once A is re-enabled below and destroy C a
        // second time.
        first->onUpdate = nullptr;
    };
    last->onUpdate = [&](Recorder&) {
        // B and A have already had their turn, so these changes show in the next frame. The
        // Recorder added to Idle waits as well, for its Start comes first.
        b->SetActive(true);
        first->enabled = false;
        idle->AddComponent<Recorder>();
        last->onUpdate = nullptr;
    };
    Step();
    EXPECT_THAT(Only(TakeSeen(), "Update"), ElementsAre("A:Update", "D:Update"));
    Step();
    EXPECT_THAT(Only(TakeSeen(), "Update"), ElementsAre("B:Update", "D:Update", "Idle:Update"));
    first->enabled = true;
    Step();
    EXPECT_THAT(Only(TakeSeen(), "Update"),
                ElementsAre("A:Update", "B:Update", "D:Update", "Idle:Update"));
}

// Whether the object and all its ancestors are active, walked afresh.
bool ActiveUpTheHierarchy(const GameObject& o) {
    // Reads each object's own flag only, so it shares nothing with the stored hierarchy flag it is
    // compared with.
    for (const engine::Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (!t->GetGameObject().ActiveSelf()) return false;
    return true;
}

TEST_F(SceneTest, TheKeptHierarchyFlagFollowsFlagsParentsAndDestruction) {
    // A fixed pseudo-random run of deactivations, reparentings (keeping the world pose or not),
    // creations and destructions; after each, every object agrees with a fresh walk of its
    // ancestors, and the frames after that update no component under an inactive one.
    std::vector<Ref<GameObject>> objects;
    // A fixed start value gives the same run of operations each time, so a failing op number can
    // be reproduced.
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32, and the shift drops the low 8 bits, which repeat
        // over short cycles in this kind of generator. The result lies in 0 to n - 1, so n must
        // not be 0.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    // Skips handles whose objects are gone, including those that went as children of a destroyed
    // one; the list itself is never shortened.
    auto live = [&objects] {
        std::vector<GameObject*> result;
        for (auto& r : objects)
            if (r) result.push_back(r.Get());
        return result;
    };
    // The walk starts at the object itself, so it also answers true when both arguments are the
    // same. That keeps out a parent loop, on which the upward walks here would not end.
    auto isAncestor = [](GameObject* a, GameObject* of) {
        for (engine::Transform* t = &of->GetTransform(); t; t = t->Parent())
            if (&t->GetGameObject() == a) return true;
        return false;
    };
    for (int i = 0; i < 6; ++i) {
        GameObject* o = scene.CreateObject("O" + std::to_string(i));
        o->AddComponent<Recorder>()->recordUpdates = false;
        objects.emplace_back(o);
    }
    for (int op = 0; op < 400; ++op) {
        std::vector<GameObject*> all = live();
        GameObject* a = all[next(static_cast<std::uint32_t>(all.size()))];
        GameObject* b = all[next(static_cast<std::uint32_t>(all.size()))];
        switch (next(6)) {
        case 0:
        case 1: a->SetActive(!a->ActiveSelf()); break;
        case 2:
            if (!isAncestor(a, b)) a->GetTransform().SetParent(&b->GetTransform(), next(2) == 0);
            break;
        case 3: a->GetTransform().SetParent(nullptr); break;
        case 4: {
            GameObject* o = scene.CreateObject("New", next(2) ? &b->GetTransform() : nullptr);
            o->AddComponent<Recorder>()->recordUpdates = false;
            objects.emplace_back(o);
            break;
        }
        case 5:
            if (all.size() > 3) scene.DestroyImmediate(a);
            break;
        }
        // The raw pointers stay good through the frames below, since objects are removed here by
        // DestroyImmediate alone and none is left waiting.
        std::vector<std::pair<Recorder*, int>> before;
        for (GameObject* o : live()) {
            ASSERT_EQ(o->ActiveInHierarchy(), ActiveUpTheHierarchy(*o)) << "op " << op;
            auto* r = o->GetComponent<Recorder>();
            EXPECT_EQ(r->IsActiveAndEnabled(), ActiveUpTheHierarchy(*o)) << "op " << op;
            before.emplace_back(r, r->updates);
        }
        // Frames run after every tenth operation, so changes pile up in between, while the flag is
        // compared after each one.
        if (op % 10 != 0) continue;
        Step(2);
        // Reparenting runs no hooks, so only a component that has updated before is sure to be
        // running; none under an inactive ancestor may update.
        for (auto [r, updates] : before) {
            bool active = ActiveUpTheHierarchy(r->GetGameObject());
            if (!active || updates > 0) {
                // Two frames were run, so an active component gains exactly two updates and one
                // under an inactive ancestor none.
                EXPECT_EQ(r->updates - updates, active ? 2 : 0) << "op " << op;
            }
        }
    }
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    GameObject* killer = scene.CreateObject("Killer");
    auto* killerRecorder = killer->AddComponent<Recorder>();
    killerRecorder->recordUpdates = false;
    GameObject* target = scene.CreateObject("Target");
    auto* targetRecorder = target->AddComponent<Recorder>();
    GameObject* kid = scene.CreateObject("Kid", &target->GetTransform());
    kid->AddComponent<Recorder>()->recordUpdates = false;
    Ref<GameObject> targetRef(target), kidRef(kid);
    Step();

    bool targetSeenAfterDestroy = false;
    // Killer was created first and updates first, so Target is already marked for destruction when
    // its own Update runs.
    killerRecorder->onUpdate = [&](Recorder&) { scene.Destroy(targetRef.Get()); };
    targetRecorder->onUpdate = [&](Recorder&) {
        targetSeenAfterDestroy = static_cast<bool>(targetRef);
    };
    TakeSeen();
    Step();
    EXPECT_TRUE(targetSeenAfterDestroy);
    // OnDisable reaches the whole subtree before the first OnDestroy, parent before child in both
    // rounds.
    EXPECT_THAT(TakeSeen(), ElementsAre("Target:Update", "Target:OnDisable", "Kid:OnDisable",
                                        "Target:OnDestroy", "Kid:OnDestroy"));
    EXPECT_FALSE(targetRef);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(SceneTest, DestroyWithADelayWaitsForThatMuchGameTime) {
    GameObject* object = scene.CreateObject("Fuse");
    Ref<GameObject> ref(object);
    scene.Destroy(object, 0.5f);

    Clock().SetTimeScale(0);
    Step(60);
    EXPECT_TRUE(ref) << "game time stood still";
    Clock().SetTimeScale(1);
    // 0.5 s at 60 Hz is 30 frames: 29 leave the object there and the next one removes it. The 60
    // frozen frames count for nothing.
    Step(29);
    EXPECT_TRUE(ref);
    Step();
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DestroyImmediateRemovesTheObjectAndItsChildrenAtOnce) {
    GameObject* root = scene.CreateObject("Root");
    GameObject* arm = scene.CreateObject("Arm", &root->GetTransform());
    arm->AddComponent<Marker>();
    GameObject* hand = scene.CreateObject("Hand", &arm->GetTransform());
    hand->AddComponent<Recorder>();
    Ref<GameObject> armRef(arm), handRef(hand);
    TakeSeen();

    scene.DestroyImmediate(arm);
    // Arm's Marker logs nothing, so the entries are those of Hand, which goes with its parent.
    EXPECT_THAT(TakeSeen(), ElementsAre("Hand:OnDisable", "Hand:OnDestroy"));
    EXPECT_FALSE(armRef);
    EXPECT_FALSE(handRef);
    EXPECT_EQ(root->GetTransform().ChildCount(), 0u);
    EXPECT_EQ(root->GetTransform().Find("Arm"), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 1u);

    // A component never woken (inactive all along) gets no OnDisable or OnDestroy.
    GameObject* asleep = scene.CreateObject("Asleep");
    asleep->SetActive(false);
    asleep->AddComponent<Recorder>();
    scene.DestroyImmediate(asleep);
    EXPECT_THAT(TakeSeen(), IsEmpty());
}

TEST_F(SceneTest, LoadReplacesTheSceneButKeepsObjectsKeptAcrossLoads) {
    // Adds a root and one child, so a load brings two objects next to those that were kept.
    auto build = [](Scene& s) {
        GameObject* level = s.CreateObject("Level");
        level->AddComponent<Recorder>();
        s.CreateObject("Tile", &level->GetTransform())->AddComponent<Marker>();
    };
    GameObject* keeper = scene.CreateObject("Keeper");
    keeper->AddComponent<Recorder>()->recordUpdates = false;
    keeper->KeepAcrossLoads();
    Ref<GameObject> keeperRef(keeper);

    scene.Load(build);
    Ref<GameObject> firstLevel(scene.FindRoot("Level"));
    ASSERT_TRUE(firstLevel);
    Step();
    TakeSeen();

    scene.Load(build);
    // The old Level is taken down before the new one wakes. Keeper has no entries, as it is
    // neither disabled nor woken again.
    EXPECT_THAT(TakeSeen(),
                ElementsAre("Level:OnDisable", "Level:OnDestroy", "Level:Awake", "Level:OnEnable"));
    EXPECT_FALSE(firstLevel);
    ASSERT_NE(scene.FindRoot("Level"), nullptr);
    EXPECT_EQ(scene.FindRoot("Keeper"), keeper);

    scene.Unload();
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_EQ(scene.FindRoot("Level"), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Marker>(), nullptr);
    EXPECT_TRUE(keeperRef);

    scene.Load(build);
    Step();
    // The second Level was unloaded before a frame ran and had no Start; Keeper had its own in the
    // first frame.
    EXPECT_THAT(Only(TakeSeen(), "Start"), ElementsAre("Level:Start"));
    EXPECT_EQ(scene.ObjectCount(), 3u);
    EXPECT_TRUE(keeperRef);
}

TEST_F(SceneTest, AKeptObjectReloadingFromUpdateLeavesOtherObjectsTheirUpdate) {
    auto build = [](Scene& s) {
        s.CreateObject("Level")->AddComponent<Recorder>()->recordUpdates = false;
    };
    scene.Load(build);
    GameObject* director = scene.CreateObject("Director");
    director->KeepAcrossLoads();
    auto* directorRecorder = director->AddComponent<Recorder>();
    directorRecorder->recordUpdates = false;
    GameObject* hud = scene.CreateObject("Hud");
    hud->KeepAcrossLoads();
    auto* hudRecorder = hud->AddComponent<Recorder>();
    hudRecorder->recordUpdates = false;
    Step();
    ASSERT_EQ(hudRecorder->updates, 1);

    // The load removes Level, which was created ahead of both kept objects, in the middle of the
    // update pass. A loop counting by position could then step over Hud.
    directorRecorder->onUpdate = [&](Recorder&) { scene.Load(build); };
    Step();
    EXPECT_EQ(hudRecorder->updates, 2);
    EXPECT_EQ(directorRecorder->updates, 2);
    EXPECT_EQ(scene.ObjectCount(), 3u);
}

TEST_F(SceneTest, ABatchDefersHooksToItsOutermostEndInOrder) {
    scene.BeginBatch();
    scene.CreateObject("A")->AddComponent<Recorder>();
    scene.BeginBatch();
    scene.CreateObject("B")->AddComponent<Recorder>();
    scene.EndBatch();
    EXPECT_THAT(Seen(), IsEmpty()) << "an inner batch end runs nothing";
    GameObject* late = scene.CreateObject("Late");
    late->SetActive(false);
    late->AddComponent<Recorder>();
    // Off and on again inside the batch leaves no trace: what counts is the state at the outer
    // end, so Late wakes once.
    late->SetActive(true);
    scene.EndBatch();
    EXPECT_THAT(TakeSeen(), ElementsAre("A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable",
                                        "Late:Awake", "Late:OnEnable"));

    // Load builds in one batch, so an Awake sees components added after it.
    scene.Load([](Scene& s) {
        // Created before Friend, so it would miss the partner if it woke as soon as it was added.
        s.CreateObject("Eyes")->AddComponent<Looker>();
        s.CreateObject("Friend")->AddComponent<Partner>();
    });
    // The filter drops the entries from A, B and Late being taken down by the load.
    EXPECT_THAT(Only(TakeSeen(), "Awake"), ElementsAre("Looker:Awake"));
    EXPECT_TRUE(scene.FindObjectOfType<Looker>()->sawPartner);
}

// Closes a popup when the game is paused.
class PopupCloser : public engine::Component {
public:
    // A handle, so that a later pause finds it empty instead of destroying the popup twice.
    Ref<GameObject> popup;
    void OnApplicationPause(bool paused) override {
        See(std::string("Closer:") + (paused ? "Pause" : "Resume"));
        if (paused && popup) GetGameObject().GetScene().DestroyImmediate(popup.Get());
    }
};

TEST_F(SceneTest, PauseReachesOnlyActiveEnabledComponents) {
    scene.CreateObject("On")->AddComponent<Recorder>()->recordUpdates = false;
    GameObject* off = scene.CreateObject("Off");
    off->AddComponent<Recorder>();
    GameObject* disabled = scene.CreateObject("Disabled");
    disabled->AddComponent<Recorder>()->recordUpdates = false;
    Step();
    off->SetActive(false);
    // Switched off on the component, while its object stays active; either flag is enough to keep
    // the pause hook away.
    disabled->GetComponent<Recorder>()->enabled = false;
    TakeSeen();

    scene.SetPaused(true);
    scene.SetPaused(false);
    EXPECT_THAT(TakeSeen(), ElementsAre("On:Pause", "On:Resume"));

    // A pause hook may destroy objects the pause has yet to reach.
    auto* closer = scene.CreateObject("Closer")->AddComponent<PopupCloser>();
    // Created after Closer, so the pause reaches Closer first and this object is gone before its
    // own turn.
    GameObject* popup = scene.CreateObject("Popup");
    popup->AddComponent<Recorder>()->recordUpdates = false;
    closer->popup = popup;
    Step();
    TakeSeen();
    scene.SetPaused(true);
    EXPECT_THAT(TakeSeen(),
                ElementsAre("On:Pause", "Closer:Pause", "Popup:OnDisable", "Popup:OnDestroy"));
    EXPECT_EQ(scene.FindRoot("Popup"), nullptr);
}

}  // namespace
}  // namespace enginetest
