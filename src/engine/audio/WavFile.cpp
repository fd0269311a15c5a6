/*
 * Turns WAV files into 16-bit samples, or into just their rate, channel count and frame count.
 * LoadWav and ProbeWavFile both go through ReadFile, which maps the file and hands the bytes to
 * ParseWav or ProbeWav. Those two share ReadLayout, which walks the chunks and has ParseFormat
 * check the format, so both accept and refuse the same input. Only ParseWav goes on to
 * DecodeSample. Failures travel up as nullopt with a one-line reason, to which ReadFile adds the
 * path.
 */
#include "engine/audio/WavFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {
namespace {

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "float WAV data is decoded by reinterpreting IEEE 754 bit patterns");

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFmtBytes = 16;
constexpr std::size_t kFmtExtensibleBytes = 40;
constexpr std::uint16_t kMaxChannels = 8;
constexpr std::uint32_t kMinSampleRate = 1000;
constexpr std::uint32_t kMaxSampleRate = 768000;
// Far above any clip the game ships; stops a stray path from pulling a huge file into memory.
constexpr std::uintmax_t kMaxFileBytes = 512ull * 1024 * 1024;

// Bytes 2..15 of the extensible sub-format GUID; bytes 0..1 carry the plain format tag.
constexpr std::array<std::uint8_t, 14> kSubFormatGuidTail = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

using Bytes = std::span<const std::uint8_t>;

// Callers check bounds first; these only assemble little-endian values.
std::uint16_t U16(Bytes bytes, std::size_t at) {
    // Both bytes are promoted to int, so the shift cannot lose bits: 0x44 then 0xAC gives 0xAC44,
    // or 44100.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t U32(Bytes bytes, std::size_t at) {
    // The casts matter: a byte promotes to signed int, and shifting one of 0x80 or more left by 24
    // would not fit it.
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint64_t U64(Bytes bytes, std::size_t at) {
    return static_cast<std::uint64_t>(U32(bytes, at)) |
           (static_cast<std::uint64_t>(U32(bytes, at + 4)) << 32);
}

// The array of five takes a four-letter literal plus its terminator, so a tag literal of another
// length does not compile.
bool HasTag(Bytes bytes, std::size_t at, const char (&tag)[5]) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[at + i] != static_cast<std::uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

// Chunk ids come from the file, so anything unprintable is masked to keep reasons on one line.
std::string TagText(Bytes bytes, std::size_t at) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t c = bytes[at + i];
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

std::string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// Returns nullopt_t so that a caller with an optional of whatever type can return the call
// directly; a null error drops the reason.
std::nullopt_t Fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

// The tag holds the plain format code even for extensible files, since ParseFormat replaces the
// wrapper's code before returning.
struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
};

// On success the depth is a whole number of bytes and the channel count is 1 to 8, so the frame
// size is never zero and callers may divide by it.
std::optional<Format> ParseFormat(Bytes chunk, std::string* error) {
    if (chunk.size() < kFmtBytes) {
        return Fail(error, "fmt chunk too small (" + std::to_string(chunk.size()) + " bytes)");
    }
    Format format;
    format.tag = U16(chunk, 0);
    format.channels = U16(chunk, 2);
    format.sampleRate = U32(chunk, 4);
    const std::uint16_t blockAlign = U16(chunk, 12);
    format.bitsPerSample = U16(chunk, 14);

    if (format.tag == kFormatExtensible) {
        // The length field at offset 16 counts the bytes after itself: 18 plus 22 makes the 40
        // that the reads up to the GUID's end need. The size test comes first, so that field is
        // read only when it is there.
        if (chunk.size() < kFmtExtensibleBytes || U16(chunk, 16) < 22) {
            return Fail(error, "extensible fmt chunk too small (" + std::to_string(chunk.size()) +
                                   " bytes)");
        }
        if (!std::equal(kSubFormatGuidTail.begin(), kSubFormatGuidTail.end(), chunk.begin() + 26)) {
            return Fail(error, "unknown extensible sub-format");
        }
        // From here the sub-format's code stands in for the wrapper's, so the depth checks below
        // treat wrapped and plain files alike.
        format.tag = U16(chunk, 24);
    }

    if (format.channels == 0) {
        return Fail(error, "zero channels");
    }
    if (format.channels > kMaxChannels) {
        return Fail(error, "unsupported channel count " + std::to_string(format.channels));
    }
    if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate) {
        return Fail(error, "unsupported sample rate " + std::to_string(format.sampleRate) + " Hz");
    }
    const unsigned bits = format.bitsPerSample;
    if (format.tag == kFormatPcm) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return Fail(error, "unsupported PCM bit depth " + std::to_string(bits));
        }
    } else if (format.tag == kFormatFloat) {
        if (bits != 32 && bits != 64) {
            return Fail(error, "unsupported float bit depth " + std::to_string(bits));
        }
    } else {
        return Fail(error, "unsupported format tag " + Hex(format.tag) +
                               " (only integer PCM and IEEE float are read)");
    }
    // Stereo at 16 bits must give 2 * 2 = 4, and stereo at 24 bits 6; 24-bit samples padded into
    // 4-byte slots do not match and are refused.
    const unsigned frameBytes = format.channels * (bits / 8);
    if (blockAlign != frameBytes) {
        return Fail(error, "block align " + std::to_string(blockAlign) + " does not match " +
                               std::to_string(format.channels) + " channels of " +
                               std::to_string(bits) + " bits");
    }
    return format;
}

std::int16_t FromFloat(double value) {
    // NaN passes through clamp unchanged and lround has no defined result for it, so it becomes
    // silence here.
    if (std::isnan(value)) {
        return 0;
    }
    // Full scale is uneven: -1.0 gives -32768, but 1.0 would give 32768 and is clamped to 32767.
    // 0.5 gives 16384. Clamping before rounding also keeps infinities and overdriven samples in
    // range for the cast.
    return static_cast<std::int16_t>(std::lround(std::clamp(value * 32768.0, -32768.0, 32767.0)));
}

std::int16_t DecodeSample(Bytes data, std::size_t at, const Format& format) {
    if (format.tag == kFormatFloat) {
        // The builtin rather than std::bit_cast: the browser toolchain's libc++ lacks the latter.
        return format.bitsPerSample == 32 ? FromFloat(__builtin_bit_cast(float, U32(data, at)))
                                          : FromFloat(__builtin_bit_cast(double, U64(data, at)));
    }
    switch (format.bitsPerSample) {
    case 8:  // stored unsigned, centred on 128
        // 0 gives -32768, 128 gives 0 and 255 gives 32512.
        return static_cast<std::int16_t>((data[at] - 128) * 256);
    case 16: return static_cast<std::int16_t>(U16(data, at));
    case 24: {
        // Place the 24 bits at the top of an int32 so the shift sign-extends and keeps the top 16.
        const std::uint32_t raw = static_cast<std::uint32_t>(data[at]) << 8 |
                                  static_cast<std::uint32_t>(data[at + 1]) << 16 |
                                  static_cast<std::uint32_t>(data[at + 2]) << 24;
        return static_cast<std::int16_t>(static_cast<std::int32_t>(raw) >> 16);
    }
    default:  // 32
        // Keeps the top 16 bits and drops the rest without rounding: 0x7FFFFFFF gives 32767, and
        // 0xFFFFFFFF gives -1 rather than 0.
        return static_cast<std::int16_t>(static_cast<std::int32_t>(U32(data, at)) >> 16);
    }
}

// Where the samples lie and how they are stored; every chunk checked, no sample decoded.
struct Layout {
    Format format;
    // A view into the caller's bytes, valid only while they are.
    Bytes data;
};

std::optional<Layout> ReadLayout(Bytes bytes, std::string* error) {
    if (bytes.size() < kRiffHeaderBytes) {
        return Fail(error,
                    "too short for a RIFF header (" + std::to_string(bytes.size()) + " bytes)");
    }
    if (HasTag(bytes, 0, "RIFX")) {
        return Fail(error, "big-endian RIFX files are not supported");
    }
    if (!HasTag(bytes, 0, "RIFF")) {
        return Fail(error, "not a RIFF file");
    }
    if (!HasTag(bytes, 8, "WAVE")) {
        return Fail(error, "RIFF form is '" + TagText(bytes, 8) + "', not WAVE");
    }

    // Trust the RIFF size only to shorten the walk: writers that stream often leave it wrong, and
    // every chunk is bounds-checked against the real buffer anyway.
    const std::uint64_t declaredEnd = static_cast<std::uint64_t>(U32(bytes, 4)) + 8;
    // The size field leaves out the first 8 bytes, so 36 means the file ends at 44. The lower
    // bound keeps end from falling before the first chunk: a field of 0 gives 8, raised to 12, and
    // the walk finds no chunks. The upper bound keeps it inside the buffer.
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::uint64_t>(declaredEnd, kRiffHeaderBytes), bytes.size()));

    // Both are kept until the walk ends, so fmt and data may come in either order.
    std::optional<Format> format;
    std::optional<Bytes> data;
    std::size_t pos = kRiffHeaderBytes;
    // pos can land one past end when the last chunk has an odd size and no pad byte, which is why
    // the test is less-than and not inequality.
    while (pos < end) {
        if (end - pos < kChunkHeaderBytes) {
            return Fail(error, "truncated chunk header at offset " + std::to_string(pos));
        }
        const std::string id = TagText(bytes, pos);
        const std::uint32_t size = U32(bytes, pos + 4);
        const std::size_t body = pos + kChunkHeaderBytes;
        // Compared by subtraction, which cannot wrap because the header check above leaves body no
        // greater than end; adding size to body could wrap where size_t has 32 bits.
        if (size > end - body) {
            return Fail(error, "'" + id + "' chunk declares " + std::to_string(size) +
                                   " bytes but only " + std::to_string(end - body) + " remain");
        }
        const Bytes chunk = bytes.subspan(body, size);
        if (HasTag(bytes, pos, "fmt ")) {
            if (format) {
                return Fail(error, "more than one fmt chunk");
            }
            format = ParseFormat(chunk, error);
            if (!format) {
                return std::nullopt;
            }
        } else if (HasTag(bytes, pos, "data")) {
            if (data) {
                return Fail(error, "more than one data chunk");
            }
            data = chunk;
        }
        // Chunks are word aligned; a missing pad byte after the last chunk is tolerated.
        pos = body + size + (size & 1u);
    }

    if (!format) {
        return Fail(error, "missing fmt chunk");
    }
    if (!data) {
        return Fail(error, "missing data chunk");
    }
    const std::size_t sampleBytes = format->bitsPerSample / 8u;
    const std::size_t frameBytes = sampleBytes * format->channels;
    // ParseFormat has ruled out a zero frame size. An empty data chunk passes and gives a clip of
    // no samples.
    if (data->size() % frameBytes != 0) {
        return Fail(error, "data size " + std::to_string(data->size()) +
                               " is not a whole number of " + std::to_string(frameBytes) +
                               "-byte frames");
    }

    return Layout{*format, *data};
}

}  // namespace

double PcmClip::LengthSeconds() const {
    if (sampleRate <= 0 || channels <= 0) {
        return 0.0;
    }
    // The vector counts every channel's samples, so 88200 stereo samples are 44100 frames, one
    // second at 44100 Hz.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    return static_cast<double>(frames) / sampleRate;
}

double WavShape::LengthSeconds() const {
    return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
}

std::optional<WavShape> ProbeWav(Bytes bytes, std::string* error) {
    std::optional<Layout> layout = ReadLayout(bytes, error);
    if (!layout) return std::nullopt;
    const Format& format = layout->format;
    const std::size_t frameBytes = format.bitsPerSample / 8u * format.channels;
    return WavShape{static_cast<int>(format.sampleRate), format.channels,
                    layout->data.size() / frameBytes};
}

std::optional<PcmClip> ParseWav(Bytes bytes, std::string* error) {
    std::optional<Layout> layout = ReadLayout(bytes, error);
    if (!layout) return std::nullopt;
    const Format& format = layout->format;
    const std::size_t sampleBytes = format.bitsPerSample / 8u;
    PcmClip clip;
    clip.sampleRate = static_cast<int>(format.sampleRate);
    clip.channels = format.channels;
    // One slot per sample, not per frame; the interleaved order of the file carries over
    // unchanged.
    clip.samples.resize(layout->data.size() / sampleBytes);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        clip.samples[i] = DecodeSample(layout->data, i * sampleBytes, format);
    }
    return clip;
}

namespace {

// Reads the whole file and hands it to parse; every failure names the path.
template <typename T>
std::optional<T> ReadFile(const std::string& path, std::string* error,
                          std::optional<T> (*parse)(Bytes, std::string*)) {
    const auto fail = [&](const std::string& reason) { return Fail(error, path + ": " + reason); };

    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return fail(ec ? "cannot open (" + ec.message() + ")" : "not a regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        return fail("cannot read size (" + ec.message() + ")");
    }
    if (size > kMaxFileBytes) {
        return fail("file too large (" + std::to_string(size) + " bytes)");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail("cannot open");
    }
    // Mapped rather than read: a probe touches only the pages holding the chunk headers.
    void* mapped =
        size == 0 ? nullptr
                  : ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    // An empty file skips mmap, which refuses a zero length, so mapped is null here and parse
    // refuses the empty span as too short.
    if (mapped == MAP_FAILED) {
        return fail("read failed");
    }
    const Bytes bytes(static_cast<const std::uint8_t*>(mapped), static_cast<std::size_t>(size));

    std::string reason;
    // The result must own its data, since the mapping goes away on the next line; PcmClip holds
    // decoded copies and WavShape only numbers.
    std::optional<T> result = parse(bytes, &reason);
    if (mapped != nullptr) ::munmap(mapped, static_cast<std::size_t>(size));
    if (!result) {
        return fail(reason);
    }
    return result;
}

}  // namespace

std::optional<PcmClip> LoadWav(const std::string& path, std::string* error) {
    return ReadFile<PcmClip>(path, error, &ParseWav);
}

std::optional<WavShape> ProbeWavFile(const std::string& path, std::string* error) {
    return ReadFile<WavShape>(path, error, &ProbeWav);
}

}  // namespace engine
