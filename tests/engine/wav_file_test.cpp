/*
 * Checks the WAV reader on files built in memory and on the shipped sounds. Small builders nest:
 * number and sample writers fill chunk bodies, Chunk adds id and size, and Riff wraps the chunks
 * into a file. The tables then feed good, malformed, truncated and randomly corrupted files to the
 * parser. In these tables the probe, which reports the shape without samples, must reach the same
 * verdict as the full parse. The shipped clips are also measured for length, level and a loop
 * without a click.
 */
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The build has to define ROLLPAINT_ASSET_DIR as a string literal.
const std::string kSoundDir = std::string(ROLLPAINT_ASSET_DIR) + "/sounds/";

// Writes the low byte first, as RIFF wants: 0x1234 in two bytes gives 34 12. Higher bytes that do
// not fit are dropped silently, and size must not exceed 8 or the shift would be undefined.
void PutLe(Bytes& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The size field counts the body without the pad byte: a body of 5 bytes is stored as size 5 and
// takes 8 + 5 + 1 = 14 bytes. The id must have at least four characters. Passing false for pad
// builds an odd chunk that lacks its pad byte.
Bytes Chunk(const char* id, const Bytes& body, bool pad = true) {
    Bytes out(id, id + 4);
    PutLe(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1) {
        out.push_back(0);
    }
    return out;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& chunk : chunks) {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    Bytes out = {'R', 'I', 'F', 'F'};
    // The size covers "WAVE" and the chunks but not the 8 bytes before them. The chunks are not
    // checked, so tests can pass in broken ones.
    PutLe(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The defaults describe plain 16-bit mono PCM, so a test case names just the fields it changes.
struct FmtFields {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 48000;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: consistent with channels and bits
};

Bytes FmtBody(const FmtFields& f) {
    // The division rounds down, so 12-bit mono would give 1 byte. The case for that depth sets
    // blockAlign itself.
    const std::uint16_t align = f.blockAlign >= 0
                                    ? static_cast<std::uint16_t>(f.blockAlign)
                                    : static_cast<std::uint16_t>(f.channels * f.bits / 8);
    Bytes out;
    PutLe(out, f.tag, 2);
    PutLe(out, f.channels, 2);
    PutLe(out, f.sampleRate, 4);
    // Widened before the multiplication so that it cannot overflow 32 bits; PutLe then keeps the
    // low four bytes.
    PutLe(out, static_cast<std::uint64_t>(f.sampleRate) * align, 4);
    PutLe(out, align, 2);
    PutLe(out, f.bits, 2);
    return out;
}

// The extensible wrapper around a plain format tag, as multichannel writers produce it.
Bytes ExtensibleFmtBody(std::uint16_t subFormat, std::uint16_t channels, std::uint16_t bits,
                        bool standardGuid = true) {
    // The first 16 bytes are an ordinary fmt body with the extensible tag. The 24 that follow make
    // 40: the size field and the 22 bytes it counts.
    Bytes out = FmtBody({0xFFFE, channels, 48000, bits, -1});
    PutLe(out, 22, 2);    // extension size
    PutLe(out, bits, 2);  // valid bits
    // The channel mask has one bit per channel, two for stereo and one for mono. The tests use
    // just these two counts.
    PutLe(out, channels == 2 ? 0x3 : 0x4, 4);
    // The plain tag forms the first two bytes of the sub-format GUID, and the fixed tail completes
    // it.
    PutLe(out, subFormat, 2);
    const Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), tail.begin(), tail.end());
    if (!standardGuid) {
        // Spoils the last byte of the GUID but leaves the tag in front intact, so a reader that
        // looked at the tag alone would wrongly accept the file.
        out.back() ^= 0xFF;
    }
    return out;
}

Bytes Pcm16(const std::vector<std::int16_t>& samples) {
    Bytes out;
    for (std::int16_t s : samples) {
        // Negative samples go through their unsigned pattern: -2 becomes 0xFFFE and is written as
        // FE FF.
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

// A small good file of 50 bytes. The rejection tests damage copies of it at fixed offsets, with
// the size at 4 and the form type at 8, so its layout matters to them.
Bytes ValidMono16() { return Riff({Chunk("fmt ", FmtBody({})), Chunk("data", Pcm16({1, -2, 3}))}); }

// --- Shipped clips ---------------------------------------------------------------------------

struct ClipStats {
    // An int, because the magnitude of -32768 does not fit in 16 bits.
    int peak = 0;
    double rms = 0.0;
};

ClipStats Measure(const std::vector<std::int16_t>& samples) {
    ClipStats stats;
    double sum = 0.0;
    for (std::int16_t s : samples) {
        stats.peak = std::max(stats.peak, std::abs(static_cast<int>(s)));
        // Summed in double, since squares of up to 2^30 would soon overflow an int.
        sum += static_cast<double>(s) * s;
    }
    stats.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return stats;
}

// Full scale, 32768, is 0 dB and half of it about -6 dB. The floor of 1e-9 keeps the logarithm
// finite, so silence comes out near -270 dB.
double Dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-9) / 32768.0); }

TEST(ShippedSounds, ParseWithExpectedShapeAndLevels) {
    struct Case {
        const char* file;
        double minSeconds;
        double maxSeconds;
        bool fadesToSilence;  // one-shots must start and end near zero or they click
    };
    const Case cases[] = {
        {"button.wav", 0.06, 0.08, true},     {"glide.wav", 0.3, 0.4, true},
        {"crashed.wav", 0.2, 0.3, true},      {"confetti.wav", 1.1, 1.3, true},
        {"background.wav", 8.0, 30.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto clip = engine::LoadWav(kSoundDir + c.file, &error);
        ASSERT_TRUE(clip) << error;
        const auto shape = engine::ProbeWavFile(kSoundDir + c.file, &error);
        ASSERT_TRUE(shape) << error;
        // The probe does not hand out samples, yet it must arrive at exactly the same length.
        EXPECT_DOUBLE_EQ(shape->LengthSeconds(), clip->LengthSeconds());
        EXPECT_EQ(clip->sampleRate, 48000);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GE(clip->LengthSeconds(), c.minSeconds);
        EXPECT_LE(clip->LengthSeconds(), c.maxSeconds);

        const ClipStats stats = Measure(clip->samples);
        // The peak has to lie roughly between 3277 and 29205, which leaves headroom at the top and
        // catches clips that are nearly silent.
        EXPECT_LT(Dbfs(stats.peak), -1.0);
        EXPECT_GT(Dbfs(stats.peak), -20.0) << "clip is close to silent";
        EXPECT_GT(Dbfs(stats.rms), -40.0) << "clip is close to silent";
        if (c.fadesToSilence) {
            EXPECT_LE(std::abs(clip->samples.front()), 100);
            EXPECT_LE(std::abs(clip->samples.back()), 100);
        }
    }
}

TEST(ShippedSounds, BackgroundLoopsWithoutSeam) {
    std::string error;
    const auto clip = engine::LoadWav(kSoundDir + "background.wav", &error);
    ASSERT_TRUE(clip) << error;
    const std::vector<std::int16_t>& s = clip->samples;
    // Stops on a short clip, as the window and index arithmetic below needs plenty of samples.
    ASSERT_GE(clip->LengthSeconds(), 8.0);

    const ClipStats whole = Measure(s);
    EXPECT_NEAR(Dbfs(whole.rms), -18.0, 4.0) << "music bed should sit well under the effects";

    // Played in a loop, the sample after the last is the first. A click there would be a jump far
    // outside what the music itself does; a cut-off tail can hide behind a lucky pair of values
    // but still shows as a kink, so the curvature across the wrap is checked too.
    const std::size_t n = s.size();
    // The index wraps around, so at(n) is the first sample again and step(n - 1) is the jump from
    // the end to the start.
    const auto at = [&](std::size_t i) { return static_cast<int>(s[i % n]); };
    const auto step = [&](std::size_t i) { return std::abs(at(i + 1) - at(i)); };
    // The second difference, which is zero on a straight line: 10, 20, 30 gives 0, while 10, 20,
    // 10 gives 20.
    const auto kink = [&](std::size_t i) { return std::abs(at(i + 2) - 2 * at(i + 1) + at(i)); };
    std::vector<int> steps;
    std::vector<int> kinks;
    // Stops before any triple that crosses the wrap, so the seam is not part of the statistics it
    // is judged by. Adding 2 to i, rather than subtracting from n, avoids unsigned underflow.
    for (std::size_t i = 0; i + 2 < n; ++i) {
        steps.push_back(step(i));
        kinks.push_back(kink(i));
    }
    // Takes a copy because sorting would disturb the caller's list. For 1000 values it returns the
    // one at index 990, so the list must not be empty.
    const auto percentile99 = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() * 99 / 100];
    };
    EXPECT_LE(step(n - 1), percentile99(steps));
    // Two triples cross the wrap, one starting at the second to last sample and one at the last,
    // and the worse of them counts.
    EXPECT_LE(std::max(kink(n - 2), kink(n - 1)), percentile99(kinks));

    // Fading both ends to silence would also avoid a click but leaves an audible gap each loop.
    const std::size_t window = static_cast<std::size_t>(clip->sampleRate) / 10;
    const ClipStats head = Measure({s.begin(), s.begin() + window});
    const ClipStats tail = Measure({s.end() - window, s.end()});
    // Half the overall RMS allows the ends to be about 6 dB quieter than the whole, but not faded
    // out.
    EXPECT_GT(head.rms, whole.rms / 2);
    EXPECT_GT(tail.rms, whole.rms / 2);
}

// --- Decoding --------------------------------------------------------------------------------

Bytes Floats32(const std::vector<float>& values) {
    Bytes out;
    for (float v : values) {
        // Copies the bit pattern instead of converting the number, so NaN and fractions reach the
        // file unchanged.
        PutLe(out, std::bit_cast<std::uint32_t>(v), 4);
    }
    return out;
}

TEST(ParseWav, DecodesSupportedEncodingsTo16Bit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Bytes float64;
    // In 16 bits -0.25 becomes -0.25 * 32768 = -8192, -3.0 is clamped to -32768 and NaN turns into
    // 0.
    for (double v : {-0.25, -3.0, nan}) {
        PutLe(float64, std::bit_cast<std::uint64_t>(v), 8);
    }
    struct Case {
        const char* name;
        Bytes file;
        int channels;
        std::vector<std::int16_t> samples;
    };
    // 8-bit samples are centred on 128, so 255 gives (255 - 128) * 256 = 32512. Wider integers
    // lose their low bytes: the 24-bit 00 01 00 is 0x000100 and becomes 1. Floats are scaled by
    // 32768, so 0.5 gives 16384, and 1.0 would give 32768 and is clamped to 32767. The chunks may
    // come in either order, and a last odd chunk may lack its pad byte.
    const Case cases[] = {
        {"16-bit",
         Riff({Chunk("fmt ", FmtBody({})), Chunk("data", Pcm16({0, 1, -1, 32767, -32768}))}),
         1,
         {0, 1, -1, 32767, -32768}},
        {"8-bit unsigned",
         Riff({Chunk("fmt ", FmtBody({.bits = 8})), Chunk("data", {0, 128, 255, 1})}),
         1,
         {-32768, 0, 32512, -32512}},
        {"24-bit keeps the top 16 bits",
         Riff({Chunk("fmt ", FmtBody({.bits = 24})),
               Chunk("data",
                     {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF})}),
         1,
         {32767, -32768, 1, -1}},
        {"32-bit integer",
         Riff({Chunk("fmt ", FmtBody({.bits = 32})),
               Chunk("data", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80, 0, 0, 1, 0})}),
         1,
         {32767, -32768, 1}},
        {"32-bit float clamps and zeroes NaN",
         Riff({Chunk("fmt ", FmtBody({.tag = 3, .bits = 32})),
               Chunk("data", Floats32({0.0f, 0.5f, -1.0f, 1.0f, 2.0f, -5.0f,
                                       std::numeric_limits<float>::quiet_NaN()}))}),
         1,
         {0, 16384, -32768, 32767, 32767, -32768, 0}},
        {"64-bit float",
         Riff({Chunk("fmt ", FmtBody({.tag = 3, .bits = 64})), Chunk("data", float64)}),
         1,
         {-8192, -32768, 0}},
        {"stereo stays interleaved",
         Riff({Chunk("fmt ", FmtBody({.channels = 2})), Chunk("data", Pcm16({1, -1, 2, -2}))}),
         2,
         {1, -1, 2, -2}},
        {"extensible PCM",
         Riff({Chunk("fmt ", ExtensibleFmtBody(1, 2, 16)), Chunk("data", Pcm16({5, 6}))}),
         2,
         {5, 6}},
        {"extensible float",
         Riff({Chunk("fmt ", ExtensibleFmtBody(3, 1, 32)), Chunk("data", Floats32({0.25f}))}),
         1,
         {8192}},
        {"unknown chunks skipped with their pad bytes",
         Riff({Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}), Chunk("fmt ", FmtBody({})),
               Chunk("junk", {7}), Chunk("data", Pcm16({9, -9})), Chunk("cue ", {1, 2, 3}, false)}),
         1,
         {9, -9}},
        {"data before fmt", Riff({Chunk("data", Pcm16({4})), Chunk("fmt ", FmtBody({}))}), 1, {4}},
        {"empty data", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", {})}), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto clip = engine::ParseWav(c.file, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->sampleRate, 48000);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->samples, c.samples);
        const auto shape = engine::ProbeWav(c.file, &error);
        ASSERT_TRUE(shape) << error;
        EXPECT_EQ(shape->sampleRate, 48000);
        EXPECT_EQ(shape->channels, c.channels);
        // The probe counts frames, not samples: the stereo case has 4 samples and so 2 frames.
        EXPECT_EQ(shape->frames, c.samples.size() / static_cast<std::size_t>(c.channels));
    }
}

TEST(ParseWav, IgnoresBytesAfterTheRiffForm) {
    Bytes file = ValidMono16();
    for (char c : std::string("TAG trailing metadata")) {
        // Appended without raising the RIFF size, so these bytes lie outside the form. The stray
        // tail in the rejection test raises the size and must fail.
        file.push_back(static_cast<std::uint8_t>(c));
    }
    const auto clip = engine::ParseWav(file, nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{1, -2, 3}));
}

TEST(PcmClip, LengthCountsFramesNotSamples) {
    // 96000 samples in 2 channels are 48000 frames, one second at this rate.
    engine::PcmClip stereo{48000, 2, std::vector<std::int16_t>(96000)};
    EXPECT_DOUBLE_EQ(stereo.LengthSeconds(), 1.0);
    EXPECT_EQ(engine::PcmClip{}.LengthSeconds(), 0.0);
    // A sample rate of zero must give length 0 and not a division by zero.
    EXPECT_EQ((engine::PcmClip{0, 1, std::vector<std::int16_t>(10)}.LengthSeconds()), 0.0);
}

// --- Rejection -------------------------------------------------------------------------------

TEST(ParseWav, RejectsMalformedInputWithReason) {
    const Bytes fmt = Chunk("fmt ", FmtBody({}));
    const Bytes data = Chunk("data", Pcm16({1, 2}));

    // Declares the largest 32-bit size with two bytes present. Position plus size would wrap in
    // 32-bit arithmetic and could look as if it fitted.
    Bytes hugeData = {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    // Size 0xFFFFFFF0 with 16 bytes present: adding 16 to it in 32 bits gives exactly 0.
    Bytes hugeFmt = {'f', 'm', 't', ' ', 0xF0, 0xFF, 0xFF, 0xFF};
    hugeFmt.insert(hugeFmt.end(), 16, 0);
    Bytes shortData = {'d', 'a', 't', 'a', 100, 0, 0, 0};
    shortData.insert(shortData.end(), 50, 0);
    Bytes rifx = ValidMono16();
    rifx[3] = 'X';
    Bytes avi = ValidMono16();
    std::copy_n("AVI ", 4, avi.begin() + 8);
    Bytes strayTail = ValidMono16();
    strayTail.insert(strayTail.end(), {'a', 'b', 'c'});
    // The size is 42 here, so adding 3 to its low byte needs no carry. Three bytes are fewer than
    // the 8 of a chunk header.
    strayTail[4] += 3;  // the RIFF size covers the stray bytes, so they are a broken chunk header

    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // Each reason is a fragment that the message must contain, so the rest of the wording may
    // change. Most files have a single defect, so that the intended check is the one that fires:
    // the block align case says 4 where 16-bit mono needs 2, the partial stereo case has 6 bytes
    // for frames of 4, and the small extensible case has the tag but just the plain 16 byte body.
    const Case cases[] = {
        {"empty", {}, "too short"},
        {"header cut short", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}, "too short"},
        {"not RIFF", Bytes(64, 0x42), "not a RIFF"},
        {"big-endian RIFX", rifx, "RIFX"},
        {"not WAVE", avi, "not WAVE"},
        {"missing fmt", Riff({data}), "missing fmt"},
        {"missing data", Riff({fmt}), "missing data"},
        {"fmt too small", Riff({Chunk("fmt ", Bytes(14, 0)), data}), "fmt chunk too small"},
        {"fmt size beyond file", Riff({hugeFmt}), "only"},
        {"data size beyond file", Riff({fmt, hugeData}), "only"},
        {"data truncated", Riff({fmt, shortData}), "declares 100 bytes"},
        {"broken chunk header at end", strayTail, "truncated chunk header"},
        {"zero channels", Riff({Chunk("fmt ", FmtBody({.channels = 0})), data}), "zero channels"},
        {"too many channels", Riff({Chunk("fmt ", FmtBody({.channels = 300})), data}),
         "channel count"},
        {"zero sample rate", Riff({Chunk("fmt ", FmtBody({.sampleRate = 0})), data}),
         "sample rate"},
        {"compressed format", Riff({Chunk("fmt ", FmtBody({.tag = 2, .bits = 4})), data}),
         "format tag 0x0002"},
        {"12-bit PCM", Riff({Chunk("fmt ", FmtBody({.bits = 12, .blockAlign = 2})), data}),
         "PCM bit depth 12"},
        {"16-bit float", Riff({Chunk("fmt ", FmtBody({.tag = 3, .bits = 16})), data}),
         "float bit depth 16"},
        {"block align mismatch", Riff({Chunk("fmt ", FmtBody({.blockAlign = 4})), data}),
         "block align"},
        {"odd data size", Riff({fmt, Chunk("data", {1, 2, 3})}), "whole number"},
        {"partial stereo frame",
         Riff({Chunk("fmt ", FmtBody({.channels = 2})), Chunk("data", Pcm16({1, 2, 3}))}),
         "whole number"},
        {"two fmt chunks", Riff({fmt, fmt, data}), "more than one fmt"},
        {"two data chunks", Riff({fmt, data, data}), "more than one data"},
        {"extensible too small", Riff({Chunk("fmt ", FmtBody({.tag = 0xFFFE})), data}),
         "extensible"},
        {"extensible unknown GUID", Riff({Chunk("fmt ", ExtensibleFmtBody(1, 1, 16, false)), data}),
         "sub-format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::ParseWav(c.file, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << "reason was: " << error;
        // A reason has to stay on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_FALSE(engine::ParseWav(c.file, nullptr)) << "must not need an error sink";
        std::string probeError;
        EXPECT_FALSE(engine::ProbeWav(c.file, &probeError));
        // The probe must give the same text, not merely fail too, so a change to one path's
        // messages has to show up in the other.
        EXPECT_EQ(probeError, error);
    }
}

TEST(ParseWav, RejectsEveryTruncation) {
    const Bytes full = Riff({Chunk("fmt ", FmtBody({.channels = 2})),
                             Chunk("LIST", {'I', 'N', 'F', 'O', 'a', 'b', 'c'}),
                             Chunk("data", Pcm16({1, 2, 3, 4, 5, 6}))});
    // The whole file has to parse first, or the rejections below would prove nothing.
    ASSERT_TRUE(engine::ParseWav(full, nullptr));
    // Cuts at each length from 0 to one byte short. The data chunk has an even size, so the final
    // byte is sample data and not padding that a reader might do without.
    for (std::size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        std::string error;
        EXPECT_FALSE(engine::ParseWav(std::span(full.data(), size), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(engine::ProbeWav(std::span(full.data(), size), nullptr));
    }
}

// Random corruption of a valid file must give either a consistent clip or a reason, and the probe
// must agree; run under the sanitizers this also proves no read strays outside the buffer.
TEST(ParseWav, SurvivesCorruptedBytes) {
    const Bytes base =
        Riff({Chunk("LIST", {'I', 'N', 'F', 'O', 'z'}), Chunk("fmt ", ExtensibleFmtBody(1, 2, 24)),
              Chunk("data", Bytes(60, 0x33))});
    // A fixed seed gives the same files in each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 4000; ++round) {
        Bytes file = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Mostly hit the headers, where the interesting fields are.
            const std::size_t at = rng() % 2 == 0 ? rng() % 80 : rng() % file.size();
            file[at] = static_cast<std::uint8_t>(rng());
        }
        if (rng() % 4 == 0) {
            // About one round in four also cuts the file, down to anything from empty to one byte
            // short.
            file.resize(rng() % file.size());
        }
        std::string error;
        const auto clip = engine::ParseWav(file, &error);
        std::string probeError;
        const auto shape = engine::ProbeWav(file, &probeError);
        // Assertions end the test at the first bad round instead of reporting thousands of them.
        ASSERT_EQ(probeError, error);
        ASSERT_EQ(shape.has_value(), clip.has_value());
        if (clip) {
            ASSERT_EQ(shape->frames * static_cast<std::size_t>(shape->channels),
                      clip->samples.size());
            ASSERT_GE(clip->channels, 1);
            ASSERT_EQ(clip->samples.size() % static_cast<std::size_t>(clip->channels), 0u);
            // A sample takes at least one byte in the file, so more samples than bytes would mean
            // a size field was believed without checking.
            ASSERT_LE(clip->samples.size(), file.size());
        } else {
            ASSERT_FALSE(error.empty());
        }
    }
}

TEST(LoadWav, ReportsUnreadablePaths) {
    const std::string missing = "/nonexistent/dir/nothing.wav";
    std::string error;
    EXPECT_FALSE(engine::LoadWav(missing, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    error.clear();
    // This path exists but is a directory, so it has to be refused for its type and not as
    // missing.
    EXPECT_FALSE(engine::LoadWav(std::filesystem::temp_directory_path().string(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    EXPECT_FALSE(engine::LoadWav(missing, nullptr));
    // The error still holds the directory's message at this point, so finding the missing path in
    // it shows that the probe wrote its own reason.
    EXPECT_FALSE(engine::ProbeWavFile(missing, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
