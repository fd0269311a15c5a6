/*
 * Stores byte blocks on disk and checks them when they come back. Seal puts a 28-byte header
 * before the body, and Unseal accepts the bytes only if kind, key, length and checksum all match.
 * Read and Write know nothing of that header, so they carry any bytes. The functions share no
 * state.
 */
#include "backends/gles/CacheFile.h"

#include <cstring>
#include <fstream>

namespace backends {

std::vector<char> CacheFile::Read(const std::filesystem::path& file) {
    // A folder opens as a stream too; only a regular file has a size.
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return {};
    std::vector<char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return {};
    return bytes;
}

void CacheFile::Write(const std::filesystem::path& file, std::span<const char> bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path partial = file;
    partial += ".part";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    std::filesystem::rename(partial, file, ec);
}

namespace {

// Kind, key, body's length, body's checksum.
constexpr std::size_t kSealSize = sizeof(CacheFile::Kind) + 3 * sizeof(std::uint64_t);

}  // namespace

std::vector<char> CacheFile::Seal(Kind kind, std::uint64_t key, std::span<const char> body) {
    const std::uint64_t header[3] = {key, body.size(), Hash(kHashStart, body.data(), body.size())};
    std::vector<char> file(kSealSize + body.size());
    std::memcpy(file.data(), kind.data(), kind.size());
    std::memcpy(file.data() + kind.size(), header, sizeof header);
    // An empty span may hold a null pointer, which memcpy must not be given.
    if (!body.empty()) std::memcpy(file.data() + kSealSize, body.data(), body.size());
    return file;
}

std::optional<std::span<const char>> CacheFile::Unseal(std::span<const char> file, Kind kind,
                                                       std::uint64_t key) {
    // The size test comes first, since the comparison and the header copy read the first kSealSize
    // bytes.
    if (file.size() < kSealSize || std::memcmp(file.data(), kind.data(), kind.size()) != 0)
        return std::nullopt;
    std::uint64_t header[3];
    std::memcpy(header, file.data() + kind.size(), sizeof header);
    std::span<const char> body = file.subspan(kSealSize);
    if (header[0] != key || header[1] != body.size() ||
        header[2] != Hash(kHashStart, body.data(), body.size()))
        return std::nullopt;
    // A view into file's bytes, not a copy: the caller keeps them alive while using it.
    return body;
}

std::uint64_t CacheFile::Hash(std::uint64_t hash, const void* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    // How the data is split between calls matters: 12 bytes at once make one word and four single
    // bytes, while two calls of 6 make twelve single bytes. Words are read in the machine's byte
    // order.
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = (hash ^ word) * kPrime;
    }
    for (; i < size; ++i) hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

std::string CacheFile::KeyName(std::uint64_t key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name(16, '0');
    // Fills from the right: key 0x1f puts f at index 15 and 1 at 14, and the rest stay 0.
    for (int i = 15; i >= 0; --i, key >>= 4) name[static_cast<std::size_t>(i)] = kDigits[key & 15];
    return name;
}

}  // namespace backends
