/*
 * Checks how a clip made from a sound file spreads its work: the length is known once the clip
 * exists, while the samples are read on first request and then shared. The tests use a copy of a
 * real sound in the temporary directory, so they can delete or cut the file and leave the asset
 * alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/services/Log.h"

namespace {

namespace fs = std::filesystem;

class AudioClipFile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Clear();
        // The process id keeps test programs that run side by side from overwriting each other's
        // copy.
        path =
            fs::temp_directory_path() / ("rollpaint_clip_" + std::to_string(::getpid()) + ".wav");
        fs::copy_file(std::string(ROLLPAINT_ASSET_DIR) + "/sounds/button.wav", path,
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        fs::remove(path);
        engine::Log::Clear();
    }
    fs::path path;
};

TEST_F(AudioClipFile, HoldsOnlyItsLengthUntilTheSamplesAreAskedFor) {
    std::string error;
    auto clip = engine::AudioClip::FromFile("button", path.string(), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FALSE(clip->pcm);
    double length = clip->Length();
    EXPECT_GT(length, 0);

    const auto& samples = clip->Samples();
    ASSERT_TRUE(samples);
    EXPECT_FALSE(samples->samples.empty());
    EXPECT_DOUBLE_EQ(clip->Length(), length);
    EXPECT_EQ(clip->Samples().get(), samples.get());  // read once
    EXPECT_TRUE(engine::Log::Errors().empty());
}

TEST_F(AudioClipFile, AFileGoneByFirstPlayIsSilentWithOneErrorLine) {
    auto clip = engine::AudioClip::FromFile("button", path.string(), nullptr);
    ASSERT_TRUE(clip);
    double length = clip->Length();
    fs::remove(path);

    EXPECT_FALSE(clip->Samples());
    // The repeated request checks that a failed read is not reported a second time.
    EXPECT_FALSE(clip->Samples());
    ASSERT_EQ(engine::Log::Errors().size(), 1u);
    EXPECT_NE(engine::Log::Errors()[0].find("sound button"), std::string::npos);
    EXPECT_DOUBLE_EQ(clip->Length(), length);
}

TEST_F(AudioClipFile, AnUnusableFileIsRefusedAtOnceWithTheReason) {
    // Twenty bytes hold the 12-byte RIFF header and one 8-byte chunk header but no chunk contents.
    fs::resize_file(path, 20);
    std::string error;
    EXPECT_FALSE(engine::AudioClip::FromFile("button", path.string(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
