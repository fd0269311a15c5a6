#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backends/sdl/Mixer.h"

#include <cmath>
#include <string>

#include "engine/audio/WavFile.h"

namespace {

using backends::MixCore;
using backends::Voice;

// A mono clip counting up: sample i is 100 * (i + 1), so positions can be read off the output.
std::shared_ptr<const engine::PcmClip> Ramp(int frames, int rate = 48000, int channels = 1) {
    auto clip = std::make_shared<engine::PcmClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            clip->samples.push_back(static_cast<std::int16_t>(100 * (i + 1) * (c + 1)));
    }
    return clip;
}

constexpr float kUnit = 100.0f / 32768.0f;

std::vector<float> Mix(MixCore& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, -7.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(MixCore, NewSerialPlaysFromItsStartOnBothChannelsThenStops) {
    MixCore mixer(48000);
    auto clip = Ramp(6);
    mixer.Publish({{1, clip, false, false}});
    auto out = Mix(mixer, 4);
    for (int f = 0; f < 4; ++f) {
        EXPECT_NEAR(out[f * 2], (f + 1) * kUnit, 1e-6f) << f;
        EXPECT_NEAR(out[f * 2 + 1], (f + 1) * kUnit, 1e-6f) << f;
    }
    out = Mix(mixer, 4);
    EXPECT_NEAR(out[0], 5 * kUnit, 1e-6f);
    EXPECT_NEAR(out[2], 6 * kUnit, 1e-6f);
    EXPECT_EQ(out[4], 0.0f);  // played once: silence after the end
    EXPECT_EQ(out[6], 0.0f);
    EXPECT_EQ(Mix(mixer, 4), std::vector<float>(8, 0.0f));
}

TEST(MixCore, LoopingWrapsAndARestartStartsOver) {
    MixCore mixer(48000);
    auto clip = Ramp(3);
    mixer.Publish({{1, clip, false, true}});
    auto out = Mix(mixer, 7);
    const int expected[] = {1, 2, 3, 1, 2, 3, 1};
    for (int f = 0; f < 7; ++f) EXPECT_NEAR(out[f * 2], expected[f] * kUnit, 1e-6f) << f;
    // Same source played again: a new serial, from the top.
    mixer.Publish({{2, clip, false, true}});
    EXPECT_NEAR(Mix(mixer, 1)[0], 1 * kUnit, 1e-6f);
}

TEST(MixCore, MutedVoicesKeepTimeSilently) {
    MixCore mixer(48000);
    auto clip = Ramp(100);
    mixer.Publish({{1, clip, true, false}});
    EXPECT_EQ(Mix(mixer, 10), std::vector<float>(20, 0.0f));
    mixer.Publish({{1, clip, false, false}});
    EXPECT_NEAR(Mix(mixer, 1)[0], 11 * kUnit, 1e-6f);
}

TEST(MixCore, SerialsThatDisappearAreForgotten) {
    MixCore mixer(48000);
    auto clip = Ramp(100);
    mixer.Publish({{1, clip, false, false}});
    Mix(mixer, 10);
    mixer.Publish({});
    EXPECT_EQ(Mix(mixer, 2), std::vector<float>(4, 0.0f));
    mixer.Publish({{1, clip, false, false}});
    EXPECT_NEAR(Mix(mixer, 1)[0], 1 * kUnit, 1e-6f);
}

TEST(MixCore, SumsVoicesLimitsAndResamples) {
    MixCore mixer(48000);
    auto loud = std::make_shared<engine::PcmClip>();
    loud->sampleRate = 48000;
    loud->channels = 1;
    loud->samples.assign(8, 30000);
    auto clip = Ramp(8);
    mixer.Publish({{1, loud, false, false}, {2, loud, false, false}, {3, clip, false, false}});
    auto out = Mix(mixer, 2);
    // Near twice full scale in: just under the limiter's ceiling out, on both channels.
    EXPECT_GT(out[0], 0.94f);
    EXPECT_LT(out[0], 0.95f);
    EXPECT_EQ(out[1], out[0]);

    // A 24 kHz clip on a 48 kHz output lasts twice as many frames, halfway values in between.
    MixCore slow(48000);
    slow.Publish({{1, Ramp(4, 24000), false, false}});
    out = Mix(slow, 8);
    const float expected[] = {1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4};
    for (int f = 0; f < 8; ++f) EXPECT_NEAR(out[f * 2], expected[f] * kUnit, 1e-6f) << f;
    EXPECT_EQ(Mix(slow, 1)[0], 0.0f);

    // Stereo clips keep their channels apart.
    MixCore stereo(48000);
    stereo.Publish({{1, Ramp(4, 48000, 2), false, false}});
    out = Mix(stereo, 1);
    EXPECT_NEAR(out[0], 1 * kUnit, 1e-6f);
    EXPECT_NEAR(out[1], 2 * kUnit, 1e-6f);
}

TEST(MixCore, EmptyOrMissingClipsAreSilent) {
    MixCore mixer(44100);
    auto empty = std::make_shared<engine::PcmClip>();
    empty->sampleRate = 48000;
    empty->channels = 1;
    mixer.Publish({{1, nullptr, false, true}, {2, empty, false, true}});
    EXPECT_EQ(Mix(mixer, 16), std::vector<float>(32, 0.0f));
}

// Every sound of the game at once, each from its start: the loudest sum the game can make. The
// plain sum passes full scale; the mix stays below it, and quiet passages are left as they were.
TEST(MixCore, TheLoudestSumOfTheGamesClipsNeverClips) {
    MixCore mixer(48000);
    std::vector<Voice> voices;
    std::uint64_t serial = 0;
    for (const char* name : {"background", "crashed", "glide", "confetti", "button"}) {
        std::string error;
        auto clip =
            engine::LoadWav(std::string(ROLLPAINT_ASSET_DIR) + "/sounds/" + name + ".wav", &error);
        ASSERT_TRUE(clip) << error;
        auto pcm = std::make_shared<engine::PcmClip>(std::move(*clip));
        // Two of each, as a quick second roll or click would add.
        voices.push_back({++serial, pcm, false, false});
        voices.push_back({++serial, pcm, false, false});
    }
    mixer.Publish(voices);
    auto out = Mix(mixer, 48000);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.96f);

    MixCore plain(48000);
    std::vector<Voice> one{voices[0]};
    plain.Publish(one);
    auto quiet = Mix(plain, 4800);
    const engine::PcmClip& music = *voices[0].pcm;
    float raw = 0;
    for (std::size_t i = 0; i < 4800; ++i) {
        raw = static_cast<float>(music.samples[i * static_cast<std::size_t>(music.channels)]) /
              32768.0f;
        if (std::fabs(raw) < 0.6f) {
            EXPECT_NEAR(quiet[i * 2], raw, 1e-6f);
        }
    }
}

}  // namespace
