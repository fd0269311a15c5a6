#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace backends {

// Files a later start reads instead of redoing work. A cache is a convenience: a file missing or
// unreadable reads as empty, a write that fails leaves things as they were, and either only means
// the work is done again.
class CacheFile {
public:
    // The whole file; empty when there is none or it cannot be read.
    static std::vector<char> Read(const std::filesystem::path& file);
    // Writes a side file and renames it into place, so a reader never sees half a file; makes the
    // folder first when needed.
    static void Write(const std::filesystem::path& file, std::span<const char> bytes);

    // A file of this kind and key holding body: both, then the body's length and checksum, come
    // first. Unseal gives the body only from a whole file of that kind and key.
    using Kind = std::array<char, 4>;
    static std::vector<char> Seal(Kind kind, std::uint64_t key, std::span<const char> body);
    static std::optional<std::span<const char>> Unseal(std::span<const char> file, Kind kind,
                                                       std::uint64_t key);

    // FNV-1a over 64-bit words (then the bytes left), continuing from hash: changing any one
    // word always changes the result.
    static constexpr std::uint64_t kHashStart = 14695981039346656037ull;
    static std::uint64_t Hash(std::uint64_t hash, const void* data, std::size_t size);
    // A key as the name of its file or folder: 16 lowercase hex digits.
    static std::string KeyName(std::uint64_t key);
};

}  // namespace backends
