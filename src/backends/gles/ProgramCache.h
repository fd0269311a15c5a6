#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace backends {

// Built GL programs kept on disk as the driver's own binaries, so a later start skips compiling
// them. A file is named for a key of the driver and both sources, and holds a magic number, the
// driver's binary format and the binary. Writes go to a side file renamed into place, so a
// reader never sees half a file; the cache is a convenience, and any failure only means the
// program is compiled again.
class ProgramCache {
public:
    struct Binary {
        std::uint32_t format = 0;
        std::vector<char> bytes;
    };

    // dir empty: nothing is kept.
    explicit ProgramCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    bool Enabled() const { return !dir_.empty(); }
    // Names a program: the driver (renderer and version) and its two stages' sources.
    static std::uint64_t Key(std::string_view driver, std::string_view vertexSource,
                             std::string_view fragmentSource);
    // The binary kept under this key, or nullopt when there is none or the file is not one.
    std::optional<Binary> Load(std::uint64_t key) const;
    void Save(std::uint64_t key, const Binary& binary) const;

    // The file format on its own.
    static std::vector<char> Encode(const Binary& binary);
    static std::optional<Binary> Decode(const std::vector<char>& file);

private:
    std::filesystem::path FileOf(std::uint64_t key) const;
    std::filesystem::path dir_;
};

}  // namespace backends
