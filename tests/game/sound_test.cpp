/*
 * Checks the sound manager in the started game: which clip a key picks, whether the new source is
 * muted or loops, and when its object goes away. Playing a sound returns an object with an audio
 * source, and the tests hold it in a Ref so they can see it vanish after the clip ends. Time moves
 * only through the session, so lifetimes are tested to within a frame or a few.
 */
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>

#include "GameFixture.h"
#include "engine/audio/Audio.h"
#include "engine/services/Log.h"
#include "game/ui/SoundManager.h"

namespace {

class SoundTest : public GameFixture {
protected:
    static game::SoundManager& Sounds() { return *game::SoundManager::Instance(); }

    // Takes the first record with the key, the same rule the manager is held to below, or null if
    // there is none.
    static std::shared_ptr<const engine::AudioClip> ClipOf(const std::string& key) {
        for (const auto& record : Sounds().sounds) {
            if (record.key == key) return record.clip;
        }
        return nullptr;
    }

    // A silent clip of the given length, added to the manager's records under key.
    static void AddClip(const std::string& key, double seconds) {
        auto pcm = std::make_shared<engine::PcmClip>();
        // At 1000 samples a second on one channel, 0.5 seconds makes 500 samples; a fraction of a
        // sample is cut off.
        pcm->sampleRate = 1000;
        pcm->channels = 1;
        pcm->samples.assign(static_cast<std::size_t>(seconds * 1000), 0);
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = key;
        clip->pcm = pcm;
        Sounds().sounds.push_back({key, clip});
    }
};

// The stored "Sound" setting mutes new sources unless it is 1 (or absent).
TEST_F(SoundTest, AOneShotIsNamedMutedByTheSettingAndGoesAfterItsClip) {
    for (std::optional<int> stored :
         {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{1}}) {
        SCOPED_TRACE(stored ? "Sound " + std::to_string(*stored) : "no Sound");
        // Clears what the round before stored, so the first case really has no setting.
        prefs = {};
        if (stored) prefs.SetInt("Sound", *stored);
        Start();
        auto clip = ClipOf("button");
        ASSERT_NE(clip, nullptr);
        // The clip must outlast two frames, or stopping one frame short of its end would leave
        // nothing to observe.
        ASSERT_GT(clip->Length(), 2.0 / 60);

        engine::Ref<engine::GameObject> object = Sounds().PlayOnce("button", nullptr);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->name, "button");
        auto* source = object->GetComponent<engine::AudioSource>();
        EXPECT_EQ(source->clip, clip);
        // An empty optional does not equal 0, so with nothing stored the source is expected to be
        // audible.
        EXPECT_EQ(source->mute, stored == 0);
        EXPECT_FALSE(source->loop);
        EXPECT_TRUE(source->IsPlaying());
        session->RunFor(clip->Length() - 1.0 / 60);
        EXPECT_TRUE(object);
        session->RunFor(1.0 / 60);
        EXPECT_FALSE(object);
    }
}

TEST_F(SoundTest, TheFirstRecordOfAKeyWins) {
    Start();
    auto first = ClipOf("button");
    AddClip("button", 0.5);
    // Makes sure the added record holds a different clip; otherwise the last check could not tell
    // which record won.
    ASSERT_NE(Sounds().sounds.back().clip, first);
    engine::GameObject* object = Sounds().PlayOnce("button", nullptr);
    EXPECT_EQ(object->GetComponent<engine::AudioSource>()->clip, first);
}

TEST_F(SoundTest, ALoopKeepsPlaying) {
    Start();
    auto clip = ClipOf("background");
    ASSERT_NE(clip, nullptr);
    engine::Ref<engine::GameObject> object = Sounds().PlayLoop("background");
    auto* source = object->GetComponent<engine::AudioSource>();
    EXPECT_TRUE(source->loop);
    // Two full lengths and half a second more take it past the point where a one-shot would have
    // gone.
    session->RunFor(2 * clip->Length() + 0.5);
    // Stops here if the object is gone, since source is a raw pointer into it.
    ASSERT_TRUE(object);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(SoundTest, TheFinishedCallbackRunsOnceWhenTheClipEnds) {
    Start();
    AddClip("long", 2.0);
    int calls = 0;
    engine::Ref<engine::GameObject> object = Sounds().PlayOnce("long", [&calls] { ++calls; });
    // Stops 0.05 seconds before the end of the 2-second clip; the next run of 0.1 crosses it, to
    // 2.05.
    session->RunFor(1.95);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(object);
    session->RunFor(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(object);
    // Runs on well past the end to show that the callback does not fire again.
    session->RunFor(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundTest, AnUnknownNameGivesASilentUnnamedObject) {
    Start();
    // Empties the log after the start, so the final check covers only the two unknown names.
    engine::Log::Clear();
    engine::Ref<engine::GameObject> once = Sounds().PlayOnce("no such sound", nullptr);
    engine::Ref<engine::GameObject> loop = Sounds().PlayLoop("no such sound");
    for (const auto& object : {once, loop}) {
        ASSERT_TRUE(object);
        EXPECT_EQ(object->name, "");
        EXPECT_EQ(object->GetComponent<engine::AudioSource>()->clip, nullptr);
    }
    session->Step(2);
    EXPECT_FALSE(once) << "a one-shot of no length goes at once";
    EXPECT_TRUE(engine::Log::Errors().empty());
}

}  // namespace
