#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decoded audio, always as signed 16-bit samples whatever the file stored.
struct PcmClip {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved

    // Frames / sampleRate; 0 when empty.
    double LengthSeconds() const;
};

// A WAV file's audio as its chunks describe it, without a sample decoded.
struct WavShape {
    int sampleRate = 0;
    int channels = 0;
    std::size_t frames = 0;

    // Frames / sampleRate; 0 when empty.
    double LengthSeconds() const;
};

// Reads a RIFF/WAVE file holding integer PCM (8, 16, 24 or 32 bit) or IEEE float (32 or 64 bit),
// also in the extensible format wrapper, converting to 16-bit. Unknown chunks are skipped.
// On failure returns nullopt and writes a one-line reason to *error (if not null).
std::optional<PcmClip> LoadWav(const std::string& path, std::string* error);
std::optional<PcmClip> ParseWav(std::span<const std::uint8_t> bytes, std::string* error);
// The same checks and reasons as LoadWav and ParseWav, without decoding: a file they refuse is
// refused here, and one they read has the shape given here.
std::optional<WavShape> ProbeWavFile(const std::string& path, std::string* error);
std::optional<WavShape> ProbeWav(std::span<const std::uint8_t> bytes, std::string* error);

}  // namespace engine
