// Input scripts: any text either parses or gives a line-numbered error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto commands =
        app::ParseScript(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!commands && error.empty()) __builtin_trap();
    return 0;
}
