#include "backends/sdl/Mixer.h"

#include <SDL.h>

#include <dlfcn.h>

#include <string>

namespace backends {
namespace {

constexpr int kOutputRate = 48000;
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own complaints to stderr when a machine has no sound card, on top of the one
// line we print. SDL loads the same library, so quietening it here quietens SDL's use too.
void QuietenAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&IgnoreAlsaError);
}

}  // namespace

std::unique_ptr<Mixer> Mixer::Open(std::string* info) {
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (info) *info = std::string("no audio (") + SDL_GetError() + "); running silently";
        return nullptr;
    }
    std::unique_ptr<Mixer> mixer(new Mixer());
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Mixer::Callback;
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    // The device may run at its own rate; the mixer resamples to it. SDL converts anything else.
    mixer->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (mixer->device_ == 0) {
        if (info) *info = std::string("no audio device (") + SDL_GetError() + "); running silently";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mixer->core_ = std::make_unique<MixCore>(have.freq);
    if (info) {
        *info = std::string("audio: ") +
                (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ", " +
                std::to_string(have.freq) + " Hz stereo";
    }
    SDL_PauseAudioDevice(mixer->device_, 0);
    return mixer;
}

Mixer::~Mixer() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::SetPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

void Mixer::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(self);
    mixer->core_->Mix(reinterpret_cast<float*>(stream),
                      bytes / static_cast<int>(2 * sizeof(float)));
}

void Mixer::Update(const std::vector<engine::Voice>& playing) {
    core_->Publish(PlayingVoices(playing));
}

}  // namespace backends
