/*
 * Checks how a singleton type finds, creates and remembers its object in a bare scene. Instance
 * keeps the one it found or made until that is destroyed, then searches again and creates a named
 * object if the search is empty. Existing answers from the active objects of the moment and never
 * creates.
 */
#include "GameFixture.h"

#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"

namespace {

class Probe final : public engine::Singleton<Probe> {};
class OtherProbe final : public engine::Singleton<OtherProbe> {};

using SingletonTest = BareSceneFixture;

// The true argument counts components on inactive objects too; the test that deactivates one Probe
// and adds another relies on it to get 2.
template <typename T> std::size_t CountOf(const engine::Scene& scene) {
    return scene.FindObjectsOfType<T>(true).size();
}

TEST_F(SingletonTest, FirstCallReturnsTheOneInTheSceneAndCreatesNothing) {
    Probe* placed = scene.CreateObject("Placed")->AddComponent<Probe>();
    // Counted after the placing, so an equal count later proves the call added no object.
    std::size_t objects = scene.ObjectCount();

    EXPECT_EQ(Probe::Instance(), placed);
    EXPECT_EQ(scene.ObjectCount(), objects);
}

TEST_F(SingletonTest, WithoutOneTheFirstCallCreatesOneNamedObjectAndLaterCallsKeepIt) {
    // An object without a Probe must not satisfy the search.
    scene.CreateObject("Unrelated");
    std::size_t objects = scene.ObjectCount();

    Probe* created = Probe::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(scene.ObjectCount(), objects + 1);
    EXPECT_EQ(created->GetGameObject().name, "(singleton) Probe");

    // A search would skip the now inactive object and find the later one.
    created->GetGameObject().SetActive(false);
    scene.CreateObject("Later")->AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), created);
    EXPECT_EQ(CountOf<Probe>(scene), 2u);
}

TEST_F(SingletonTest, AfterTheCachedOneIsDestroyedTheNextCallFindsAnotherOrCreatesOne) {
    // This call creates and caches the first one, so the spare added next is ignored until the
    // first is destroyed.
    Probe* first = Probe::Instance();
    Probe* spare = scene.CreateObject("Spare")->AddComponent<Probe>();
    // The Ref turns false once its target is destroyed, which the raw pointer spare cannot show.
    engine::Ref<Probe> spareRef(spare);

    scene.DestroyImmediate(&first->GetGameObject());
    EXPECT_EQ(Probe::Instance(), spare);

    // Destroyed at the end of a frame this time; ids, unlike addresses, are never reused.
    engine::ObjectId spareId = spare->Id();
    // Destroy only takes effect when the frame ends, so the Step must come before the Ref is
    // checked. The id is read beforehand, while spare is still valid.
    scene.Destroy(&spare->GetGameObject());
    Step();
    ASSERT_FALSE(spareRef);
    Probe* fresh = Probe::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->Id(), spareId);
    EXPECT_EQ(fresh->GetGameObject().name, "(singleton) Probe");
    // Both earlier ones are gone, so only the fresh one is left, inactive objects included.
    EXPECT_EQ(CountOf<Probe>(scene), 1u);
}

TEST_F(SingletonTest, ExistingAnswersAsAFreshSearchWouldAndCreatesNothing) {
    EXPECT_EQ(Probe::Existing(), nullptr);
    Probe* first = scene.CreateObject("First")->AddComponent<Probe>();
    EXPECT_EQ(Probe::Existing(), first);

    // Inactive, the one found before is passed over; active again, it is found again.
    Probe* second = scene.CreateObject("Second")->AddComponent<Probe>();
    first->GetGameObject().SetActive(false);
    EXPECT_EQ(Probe::Existing(), second);
    // Both are inactive now, so the answer is null although two components still exist.
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(Probe::Existing(), nullptr);
    first->GetGameObject().SetActive(true);
    EXPECT_EQ(Probe::Existing(), first);

    // Destroyed at the frame's end, it is gone from then on.
    second->GetGameObject().SetActive(true);
    // Second is active again before this, so it is the one left to find after the Step.
    scene.Destroy(&first->GetGameObject());
    Step();
    EXPECT_EQ(Probe::Existing(), second);
    EXPECT_EQ(CountOf<Probe>(scene), 1u);
}

TEST_F(SingletonTest, EachTypeGetsItsOwnInstance) {
    Probe* probe = Probe::Instance();
    OtherProbe* other = OtherProbe::Instance();
    ASSERT_NE(other, nullptr);

    // Each type sits on its own object, and asking for one does not disturb what the other has
    // cached.
    EXPECT_NE(&probe->GetGameObject(), &other->GetGameObject());
    EXPECT_EQ(other->GetGameObject().name, "(singleton) OtherProbe");
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_EQ(OtherProbe::Instance(), other);
    EXPECT_EQ(CountOf<Probe>(scene), 1u);
    EXPECT_EQ(CountOf<OtherProbe>(scene), 1u);
}

}  // namespace
