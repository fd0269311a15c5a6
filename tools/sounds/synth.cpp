// Synthesises the game's sound clips and writes them as WAV files (PCM 16-bit, 48000 Hz, mono),
// and the browser's copy of the background loop at half the rate: the loop carries nothing above
// 5.5 kHz, so 24000 Hz keeps all of it in half the bytes for a browser's first visit to fetch.
//
//   cmake --build build --target sound_synth
//   ./build/sound_synth assets/sounds assets/web/sounds
//
// The output is deterministic: every noise source has a fixed seed and the generator below does
// not depend on the standard library's distributions, so rerunning rewrites identical files.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

// Small explicit generator so the noise is the same on every compiler and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    double Noise() { return Range(-1.0, 1.0); }
    int Index(int count) { return static_cast<int>(Unit() * count); }

private:
    std::uint64_t state_;
};

// Topology-preserving state-variable filter; stays stable while the cutoff is swept per sample.
class StateVariableFilter {
public:
    struct Outputs {
        double low;
        double band;
        double high;
    };

    void Set(double cutoffHz, double q) {
        g_ = std::tan(std::numbers::pi * cutoffHz / kSampleRate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    }

    Outputs Process(double x) {
        double v3 = x - ic2_;
        double v1 = a1_ * ic1_ + g_ * a1_ * v3;
        double v2 = ic2_ + g_ * v1;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }

private:
    double g_ = 0.0;
    double k_ = 1.0;
    double a1_ = 1.0;
    double ic1_ = 0.0;
    double ic2_ = 0.0;
};

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

double GainToDb(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0; }

// 0 -> 1 along a raised cosine, for fades that do not click.
double SmoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

double Peak(const Buffer& buffer) {
    double peak = 0.0;
    for (double v : buffer) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

double Rms(const Buffer& buffer) {
    if (buffer.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (double v : buffer) {
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(buffer.size()));
}

void Scale(Buffer& buffer, double gain) {
    for (double& v : buffer) {
        v *= gain;
    }
}

void NormalizePeak(Buffer& buffer, double peakDb) {
    double peak = Peak(buffer);
    if (peak > 0.0) {
        Scale(buffer, DbToGain(peakDb) / peak);
    }
}

void FadeEdges(Buffer& buffer, double fadeInSeconds, double fadeOutSeconds) {
    const int size = static_cast<int>(buffer.size());
    const int fadeIn = std::min(Samples(fadeInSeconds), size);
    const int fadeOut = std::min(Samples(fadeOutSeconds), size);
    for (int i = 0; i < fadeIn; ++i) {
        buffer[i] *= SmoothStep(static_cast<double>(i) / fadeIn);
    }
    for (int i = 0; i < fadeOut; ++i) {
        buffer[size - 1 - i] *= SmoothStep(static_cast<double>(i) / fadeOut);
    }
}

// --- Sound effects ---------------------------------------------------------------------------

// A soft tick: a short, slightly falling tone with a woody lower body and a faint noise edge.
Buffer Button() {
    Buffer out(Samples(0.07));
    Random random(0xB077);
    StateVariableFilter edge;
    edge.Set(3200.0, 1.2);
    double highPhase = 0.0;
    double lowPhase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = SmoothStep(t / 0.0012);
        highPhase += kTwoPi * (1350.0 + 350.0 * std::exp(-t / 0.006)) / kSampleRate;
        lowPhase += kTwoPi * 620.0 / kSampleRate;
        const double high = std::sin(highPhase) * std::exp(-t / 0.009);
        const double low = std::sin(lowPhase) * std::exp(-t / 0.016);
        const double noise = edge.Process(random.Noise()).band * std::exp(-t / 0.0025);
        out[i] = attack * (0.55 * high + 0.45 * low + 0.35 * noise);
    }
    NormalizePeak(out, -6.0);
    FadeEdges(out, 0.0005, 0.015);
    return out;
}

// A whoosh: noise through a band-pass whose centre sweeps up and back down while the level swells.
Buffer Glide() {
    const double length = 0.36;
    Buffer out(Samples(length));
    Random random(0x611DE);
    StateVariableFilter band;
    StateVariableFilter smooth;
    smooth.Set(6000.0, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double shape = std::sin(std::numbers::pi * t / length);
        // Sweep exponentially so the rise and fall sound even to the ear.
        band.Set(380.0 * std::pow(2600.0 / 380.0, shape), 2.2);
        const double noise = smooth.Process(band.Process(random.Noise()).band).low;
        out[i] = noise * std::pow(shape, 1.6);
    }
    NormalizePeak(out, -6.0);
    FadeEdges(out, 0.005, 0.01);
    return out;
}

// A muted thud: a low sine whose pitch drops fast, with a little low-passed noise for impact.
Buffer Crashed() {
    Buffer out(Samples(0.25));
    Random random(0xC2A5);
    StateVariableFilter dull;
    dull.Set(650.0, 0.8);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        phase += kTwoPi * (48.0 + 130.0 * std::exp(-t / 0.022)) / kSampleRate;
        const double body = std::sin(phase) * SmoothStep(t / 0.002) * std::exp(-t / 0.065);
        const double noise = dull.Process(random.Noise()).low * std::exp(-t / 0.018);
        // Gentle saturation rounds the body so it reads as a soft object rather than a pure tone.
        out[i] = std::tanh(1.6 * (body + 0.3 * noise)) / std::tanh(1.6);
    }
    NormalizePeak(out, -4.0);
    FadeEdges(out, 0.0005, 0.03);
    return out;
}

// Adds one bell-like ping: a few inharmonic partials, the higher ones dying away sooner.
void AddPing(Buffer& out, int start, double frequency, double amplitude, double decay) {
    struct Partial {
        double ratio;
        double level;
        double decayScale;
    };
    constexpr std::array<Partial, 4> kPartials = {{
        {1.0, 1.0, 1.0},
        {2.0, 0.22, 0.5},
        {2.76, 0.16, 0.33},
        {5.4, 0.05, 0.16},
    }};
    for (const Partial& partial : kPartials) {
        const double hz = frequency * partial.ratio;
        if (hz > 15000.0) {
            continue;
        }
        const double tau = decay * partial.decayScale;
        for (std::size_t i = start; i < out.size(); ++i) {
            const double t = static_cast<double>(i - start) / kSampleRate;
            const double env = SmoothStep(t / 0.0015) * std::exp(-t / tau);
            out[i] += amplitude * partial.level * env * std::sin(kTwoPi * hz * t);
        }
    }
}

// A sparkle: bright pings at random moments, all from one major pentatonic scale so they agree.
Buffer Confetti() {
    Buffer out(Samples(1.2));
    Random random(0xC0FE77);
    constexpr std::array<int, 9> kScale = {79, 81, 84, 86, 88, 91, 93, 96, 98};
    constexpr int kPings = 13;
    for (int p = 0; p < kPings; ++p) {
        // Denser early on, thinning out, so the clip settles before it ends.
        const double when = 0.75 * std::pow(random.Unit(), 1.4);
        const int note = kScale[random.Index(static_cast<int>(kScale.size()))];
        // Drawn one per statement: argument evaluation order differs between compilers.
        const double amplitude = random.Range(0.5, 1.0);
        const double decay = random.Range(0.09, 0.2);
        AddPing(out, Samples(when), MidiToHz(note), amplitude, decay);
    }
    NormalizePeak(out, -4.0);
    FadeEdges(out, 0.0005, 0.15);
    return out;
}

// --- Background loop -------------------------------------------------------------------------

constexpr double kBpm = 80.0;
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 4;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kBar = kBeat * kBeatsPerBar;

struct Chord {
    int bass;
    std::array<int, 3> pad;
    std::array<int, 4> arpeggio;
};

// I - V - vi - IV in C major; the last chord falls back to the first, so the loop resolves.
constexpr std::array<Chord, kBars> kChords = {{
    {36, {55, 60, 64}, {67, 72, 76, 79}},
    {43, {55, 59, 62}, {67, 71, 74, 79}},
    {45, {57, 60, 64}, {69, 72, 76, 81}},
    {41, {57, 60, 65}, {69, 72, 77, 81}},
}};

// Writes are taken modulo the loop length, so a note ringing past the end continues at the start.
class LoopBuffer {
public:
    explicit LoopBuffer(int length) : samples_(length, 0.0) {}

    void Add(long index, double value) {
        const long size = static_cast<long>(samples_.size());
        samples_[((index % size) + size) % size] += value;
    }

    int Size() const { return static_cast<int>(samples_.size()); }
    Buffer& Data() { return samples_; }

private:
    Buffer samples_;
};

// A warm pad voice: three slightly detuned copies of a soft harmonic tone, slow in and out.
void AddPadNote(LoopBuffer& loop, double startSeconds, double holdSeconds, double frequency,
                double level) {
    constexpr double kAttack = 1.1;
    constexpr double kRelease = 1.6;
    struct Voice {
        double cents;
        double phase;  // spread start phases so the copies do not add up in a spike
    };
    constexpr std::array<Voice, 3> kVoices = {{{-7.0, 0.0}, {0.0, 2.1}, {6.0, 4.2}}};
    constexpr int kHarmonics = 6;
    const int start = Samples(startSeconds);
    const int hold = Samples(holdSeconds);
    const int length = hold + Samples(kRelease);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env = SmoothStep(t / kAttack);
        if (i > hold) {
            env *= 1.0 - SmoothStep((t - holdSeconds) / kRelease);
        }
        double value = 0.0;
        for (const Voice& voice : kVoices) {
            const double hz = frequency * std::pow(2.0, voice.cents / 1200.0);
            for (int h = 1; h <= kHarmonics; ++h) {
                value += std::sin(kTwoPi * hz * h * t + h * voice.phase) / (h * h);
            }
        }
        loop.Add(start + i, level * env * value / kVoices.size());
    }
}

// A plucked note: harmonics that start together and fade faster the higher they are.
void AddPluck(LoopBuffer& loop, double startSeconds, double frequency, double level) {
    constexpr double kLength = 2.2;
    constexpr int kHarmonics = 6;
    const int start = Samples(startSeconds);
    const int length = Samples(kLength);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        for (int h = 1; h <= kHarmonics; ++h) {
            const double tau = 0.55 / std::pow(h, 0.8);
            value += std::sin(kTwoPi * frequency * h * t) * std::exp(-t / tau) / std::pow(h, 1.7);
        }
        // Ends at zero so the note's last sample leaves nothing behind.
        const double env = SmoothStep(t / 0.004) * (1.0 - SmoothStep((t - (kLength - 0.3)) / 0.3));
        loop.Add(start + i, level * env * value);
    }
}

void AddBass(LoopBuffer& loop, double startSeconds, double holdSeconds, double frequency,
             double level) {
    constexpr double kRelease = 0.6;
    const int start = Samples(startSeconds);
    const int hold = Samples(holdSeconds);
    const int length = hold + Samples(kRelease);
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env = SmoothStep(t / 0.04) * (0.7 + 0.3 * std::exp(-t / 0.4));
        if (i > hold) {
            env *= 1.0 - SmoothStep((t - holdSeconds) / kRelease);
        }
        const double value =
            std::sin(kTwoPi * frequency * t) + 0.25 * std::sin(kTwoPi * 2.0 * frequency * t);
        loop.Add(start + i, level * env * value);
    }
}

// A soft feedback echo, run around the loop until its state has settled so that the echoes of the
// last bar land on the first.
void AddCircularEcho(Buffer& buffer, double delaySeconds, double feedback, double wet) {
    const int size = static_cast<int>(buffer.size());
    const int delay = Samples(delaySeconds);
    const Buffer dry = buffer;
    Buffer line(delay, 0.0);
    StateVariableFilter damp;
    damp.Set(2500.0, 0.7);
    int cursor = 0;
    constexpr int kPasses = 3;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int i = 0; i < size; ++i) {
            const double delayed = line[cursor];
            line[cursor] = damp.Process(dry[i] + feedback * delayed).low;
            cursor = (cursor + 1) % delay;
            if (pass == kPasses - 1) {
                buffer[i] = dry[i] + wet * delayed;
            }
        }
    }
}

Buffer Background() {
    LoopBuffer loop(Samples(kBar * kBars));
    // Eighth-note pattern over the chord tones; -1 leaves a rest so the line breathes.
    constexpr std::array<int, 8> kPattern = {0, 1, 2, 3, 2, -1, 1, 2};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        const double barStart = bar * kBar;
        for (int note : chord.pad) {
            AddPadNote(loop, barStart, kBar, MidiToHz(note), 0.16);
        }
        AddBass(loop, barStart, kBar - 0.3, MidiToHz(chord.bass), 0.22);
        for (int step = 0; step < static_cast<int>(kPattern.size()); ++step) {
            if (kPattern[step] < 0) {
                continue;
            }
            const double accent = step == 0 ? 1.0 : (step % 2 == 0 ? 0.8 : 0.65);
            AddPluck(loop, barStart + step * kBeat / 2.0, MidiToHz(chord.arpeggio[kPattern[step]]),
                     0.16 * accent);
        }
    }
    Buffer out = std::move(loop.Data());
    AddCircularEcho(out, kBeat * 0.75, 0.35, 0.3);

    constexpr double kTargetRmsDb = -18.0;
    constexpr double kMaxPeakDb = -3.0;
    Scale(out, DbToGain(kTargetRmsDb) / Rms(out));
    if (Peak(out) > DbToGain(kMaxPeakDb)) {
        NormalizePeak(out, kMaxPeakDb);
    }
    return out;
}

// --- The browser's copy ----------------------------------------------------------------------

// Half the samples of a loop: a windowed-sinc low-pass (Blackman, flat to 9 kHz, stopping from
// 13 kHz) taken around the loop, so the copy loops as seamlessly as the original, then every
// other sample.
Buffer HalfRateLoop(const Buffer& loop) {
    constexpr int kHalfTaps = 31;
    constexpr double kCutoff = 11000.0 / kSampleRate;  // cycles per sample
    std::array<double, 2 * kHalfTaps + 1> taps{};
    double sum = 0.0;
    for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
        const double x = kTwoPi * kCutoff * k;
        const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
        const double w = std::numbers::pi * (k + kHalfTaps) / kHalfTaps;
        const double blackman = 0.42 - 0.5 * std::cos(w) + 0.08 * std::cos(2.0 * w);
        taps[k + kHalfTaps] = sinc * blackman;
        sum += taps[k + kHalfTaps];
    }
    const long size = static_cast<long>(loop.size());
    Buffer out(loop.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = 0.0;
        for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
            const long at = ((2 * static_cast<long>(i) + k) % size + size) % size;
            v += taps[k + kHalfTaps] * loop[at];
        }
        out[i] = v / sum;
    }
    return out;
}

// --- Output ----------------------------------------------------------------------------------

void PutLe(std::vector<char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

bool WriteWav(const std::filesystem::path& path, const Buffer& buffer, int sampleRate) {
    constexpr int kChannels = 1;
    constexpr int kBytesPerSample = 2;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(buffer.size() * kBytesPerSample);
    std::vector<char> bytes;
    bytes.reserve(44 + dataSize);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    PutLe(bytes, 36 + dataSize, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);  // integer PCM
    PutLe(bytes, kChannels, 2);
    PutLe(bytes, sampleRate, 4);
    PutLe(bytes, sampleRate * kChannels * kBytesPerSample, 4);
    PutLe(bytes, kChannels * kBytesPerSample, 2);
    PutLe(bytes, 8 * kBytesPerSample, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLe(bytes, dataSize, 4);
    for (double v : buffer) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        PutLe(bytes, static_cast<std::uint32_t>(static_cast<std::int16_t>(q)) & 0xFFFF, 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Writes a clip and prints its figures; false (with a message) when it cannot.
bool Write(const std::filesystem::path& dir, const char* name, const Buffer& buffer,
           int sampleRate) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    const std::filesystem::path path = dir / name;
    if (!WriteWav(path, buffer, sampleRate)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-28s %7.3f s  %5d Hz  peak %6.2f dBFS  rms %6.2f dBFS\n", path.c_str(),
                static_cast<double>(buffer.size()) / sampleRate, sampleRate, GainToDb(Peak(buffer)),
                GainToDb(Rms(buffer)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output-directory> <browser-output-directory>\n", argv[0]);
        return 2;
    }
    struct Clip {
        const char* name;
        Buffer (*make)();
    };
    constexpr std::array<Clip, 5> kClips = {{
        {"button.wav", Button},
        {"glide.wav", Glide},
        {"crashed.wav", Crashed},
        {"confetti.wav", Confetti},
        {"background.wav", Background},
    }};
    for (const Clip& clip : kClips) {
        const Buffer buffer = clip.make();
        if (!Write(argv[1], clip.name, buffer, kSampleRate)) return 1;
        if (clip.make == Background &&
            !Write(argv[2], clip.name, HalfRateLoop(buffer), kSampleRate / 2))
            return 1;
    }
    return 0;
}
