// Sound files: any bytes either decode or give a reason.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto pcm = engine::ParseWav(std::span<const std::uint8_t>(data, size), &error);
    if (!pcm && error.empty()) __builtin_trap();
    if (pcm && pcm->channels > 0 && pcm->samples.size() % static_cast<std::size_t>(pcm->channels))
        __builtin_trap();
    return 0;
}
