/*
 * Checks SaveManager, the store that reads and writes prefs for the game. Its static Load, Save
 * and HasKey go through the one instance in use, so a test places a store first and then compares
 * what these calls do with what prefs really holds. The instance's keyPrefix and savingDisabled
 * decide which key is used and whether a write happens. The last two tests settle which instance
 * that is: the first one stays, through a second store, a scene load and an unload.
 */
#include "GameFixture.h"

#include <string>

#include "engine/core/GameObject.h"
#include "game/core/SaveManager.h"

namespace {

using game::SaveManager;

class SaveManagerTest : public BareSceneFixture {
protected:
    // The store as the scene places it: its own object, fields set after it woke.
    SaveManager* PlaceStore(const std::string& keyPrefix = "") {
        // AddComponent wakes the store before the prefix is set, so a prefix read once on waking
        // would miss this value; it has to be looked up later, when a key is used.
        auto* store = scene.CreateObject("SaveManager")->AddComponent<SaveManager>();
        store->keyPrefix = keyPrefix;
        return store;
    }
};

TEST_F(SaveManagerTest, FreshInstallGivesTheDefaultsAndWritesNothing) {
    PlaceStore();
    EXPECT_EQ(SaveManager::Load("Sound", 1), 1);
    EXPECT_EQ(SaveManager::Load("Level", 0), 0);
    EXPECT_FALSE(SaveManager::HasKey("TimeLastAdsShown"));
    EXPECT_TRUE(prefs.Entries().empty());
}

TEST_F(SaveManagerTest, APrefixIsPartOfEveryKeyReadAndWritten) {
    prefs.SetInt("Level", 7);
    prefs.SetInt("Sound", 0);
    PlaceStore("slot2.");

    SaveManager::Save("Level", 3);
    EXPECT_EQ(prefs.GetInt("slot2.Level"), 3);
    EXPECT_EQ(prefs.GetInt("Level"), 7);
    EXPECT_EQ(SaveManager::Load("Level", 0), 3);
    // Entries under the bare key are not the store's.
    EXPECT_EQ(SaveManager::Load("Sound", 1), 1);
    EXPECT_FALSE(SaveManager::HasKey("Sound"));
}

TEST_F(SaveManagerTest, EachValueKeepsItsType) {
    PlaceStore();
    SaveManager::Save("Int", 4);
    SaveManager::Save("Float", 0.25f);
    SaveManager::Save("Double", 2.5);
    SaveManager::Save("Text", "3/4/2024 10:00:00 AM");

    EXPECT_EQ(prefs.GetInt("Int"), 4);
    EXPECT_EQ(prefs.GetFloat("Float"), 0.25f);
    // A double is stored as a float. 0.25 and 2.5 have exact binary forms, so plain equality holds
    // after the narrowing.
    EXPECT_EQ(prefs.GetFloat("Double"), 2.5f);
    EXPECT_EQ(prefs.GetInt("Double"), std::nullopt);
    EXPECT_EQ(prefs.GetText("Text"), "3/4/2024 10:00:00 AM");
    EXPECT_EQ(SaveManager::Load("Double", 0.0f), 2.5f);
    EXPECT_EQ(SaveManager::Load("Text", ""), "3/4/2024 10:00:00 AM");
}

TEST_F(SaveManagerTest, DisabledSavingDropsWritesWhileReadsGoOn) {
    prefs.SetInt("Level", 5);
    PlaceStore()->savingDisabled = true;

    SaveManager::Save("Level", 9);
    SaveManager::Save("Sound", 0);
    SaveManager::Save("TimeLastAdsShown", "now");

    EXPECT_EQ(prefs.GetInt("Level"), 5);
    EXPECT_FALSE(prefs.Has("Sound"));
    EXPECT_FALSE(prefs.Has("TimeLastAdsShown"));
    EXPECT_EQ(SaveManager::Load("Level", 0), 5);
}

TEST_F(SaveManagerTest, ASecondStoreDestroysItsOwnObjectAndTheFirstStaysInUse) {
    SaveManager* first = PlaceStore("first.");
    engine::Ref<engine::GameObject> second(scene.CreateObject("SecondStore"));
    second->AddComponent<SaveManager>();

    // A Ref turns false once its object is destroyed, which must have happened by the time
    // AddComponent returns, since no frame is stepped in between.
    EXPECT_FALSE(second);
    EXPECT_EQ(scene.FindObjectsOfType<SaveManager>(true).size(), 1u);
    EXPECT_EQ(SaveManager::Instance(), first);
    SaveManager::Save("Level", 2);
    EXPECT_EQ(prefs.GetInt("first.Level"), 2);
}

TEST_F(SaveManagerTest, TheStoreSurvivesSceneLoadsAndUnloads) {
    engine::Ref<SaveManager> store(PlaceStore("kept."));
    engine::Ref<engine::GameObject> other(scene.CreateObject("Other"));

    // A reload that builds its own store, as the game's scene does.
    scene.Load([](engine::Scene& s) {
        s.CreateObject("SaveManager")->AddComponent<SaveManager>()->keyPrefix = "rebuilt.";
    });
    // Shows that the load did clear the old scene, so the store below survived it rather than
    // being left untouched with everything else.
    EXPECT_FALSE(other);
    ASSERT_TRUE(store);
    EXPECT_EQ(SaveManager::Instance(), store.Get());

    scene.Unload();
    ASSERT_TRUE(store);
    EXPECT_EQ(SaveManager::Instance(), store.Get());
    SaveManager::Save("Level", 1);
    EXPECT_EQ(prefs.GetInt("kept.Level"), 1);
    EXPECT_FALSE(prefs.Has("rebuilt.Level"));
}

}  // namespace
