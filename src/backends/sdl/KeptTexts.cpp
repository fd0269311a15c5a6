/*
 * Stores text widths and drawn text images on disk as length-prefixed records sealed under a
 * 64-bit key. The constructor derives the key and the folder and loads the measurements into a
 * map, which Measure and KeepMeasure then work on in memory; Save has to be called afterwards for
 * new ones to reach the disk. Images skip the map: each is read from or written to its own file on
 * request. Both ways of writing go through Prepare first, which clears out old files once per
 * object.
 */
#include "backends/sdl/KeptTexts.h"

#include <algorithm>
#include <cstring>

#include "backends/gles/BuildId.h"
#include "backends/gles/CacheFile.h"

namespace backends {
namespace {

namespace fs = std::filesystem;

constexpr CacheFile::Kind kKind = {'R', 'P', 'T', 'X'};
// Bounds both sides of an image read from disk, so that their product stays at or below 2^28.
constexpr int kMaxSide = 1 << 14;

void Put(std::vector<char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Writes a 32-bit length and then the bytes, so TakeSized can split them again: a two-letter name
// takes 4 + 2 = 6 bytes.
void PutSized(std::vector<char>& out, const void* data, std::size_t size) {
    auto length = static_cast<std::uint32_t>(size);
    Put(out, &length, sizeof length);
    Put(out, data, size);
}

// Reads a length and that many bytes off the front of body.
bool TakeSized(std::span<const char>& body, std::span<const char>& taken) {
    std::uint32_t length = 0;
    if (body.size() < sizeof length) return false;
    std::memcpy(&length, body.data(), sizeof length);
    body = body.subspan(sizeof length);
    // Compared with what is left after the length itself, so a wrong length cannot reach past the
    // end.
    if (body.size() < length) return false;
    taken = body.first(length);
    body = body.subspan(length);
    return true;
}

// The folder's files of this extension, each with when it was written; none when there is no
// such folder.
std::vector<std::pair<fs::file_time_type, fs::path>> FilesIn(const fs::path& dir,
                                                             std::string_view extension) {
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != extension) continue;
        std::error_code timeError;
        fs::file_time_type written = it->last_write_time(timeError);
        if (!timeError) files.emplace_back(written, it->path());
    }
    return files;
}

}  // namespace

KeptTexts::KeptTexts(const fs::path& root, std::string_view choice) {
    // This return and the next leave dir_ empty, which is what Keeps() tests.
    if (root.empty()) return;
    std::string build = BuildIdOf(reinterpret_cast<std::uintptr_t>(&KeptTexts::Decode));
    if (build.empty()) return;
    // The hash of the build seeds the hash of the choice, so a change in either leads to another
    // folder.
    key_ = CacheFile::Hash(CacheFile::Hash(CacheFile::kHashStart, build.data(), build.size()),
                           choice.data(), choice.size());
    root_ = root;
    dir_ = root / CacheFile::KeyName(key_);
    std::optional<std::vector<Record>> kept = Decode(CacheFile::Read(dir_ / "measures.bin"), key_);
    if (!kept) return;
    for (const Record& record : *kept) {
        float value = 0;
        if (record.data.size() != sizeof value) continue;
        std::memcpy(&value, record.data.data(), sizeof value);
        // Marked unused until Measure asks for it, so Save can drop it when there are too many.
        measures_.emplace(record.name, Measurement{value, false});
    }
}

std::optional<float> KeptTexts::Measure(const std::string& name) {
    auto it = measures_.find(name);
    if (it == measures_.end()) return std::nullopt;
    it->second.used = true;
    return it->second.value;
}

void KeptTexts::KeepMeasure(const std::string& name, float value) {
    // try_emplace leaves an existing value alone, so keeping a known name again changes nothing
    // and causes no write.
    if (measures_.try_emplace(name, Measurement{value, true}).second) measuresChanged_ = true;
}

fs::path KeptTexts::ImageFile(const std::string& name) const {
    return dir_ /
           (CacheFile::KeyName(CacheFile::Hash(CacheFile::kHashStart, name.data(), name.size())) +
            ".text");
}

std::unique_ptr<TextImage> KeptTexts::Image(const std::string& name) const {
    if (!Keeps()) return nullptr;
    std::optional<std::vector<Record>> kept = Decode(CacheFile::Read(ImageFile(name)), key_);
    // Another name of the same hash reads as missing too.
    if (!kept || kept->size() != 1 || kept->front().name != name) return nullptr;
    const std::vector<char>& data = kept->front().data;
    std::int32_t size[2] = {0, 0};
    if (data.size() < sizeof size) return nullptr;
    std::memcpy(size, data.data(), sizeof size);
    // The sides are checked before they are multiplied, and one byte per pixel must follow the 8
    // bytes of size: a 20 x 10 image needs exactly 208 bytes.
    if (size[0] <= 0 || size[1] <= 0 || size[0] > kMaxSide || size[1] > kMaxSide ||
        data.size() - sizeof size != static_cast<std::size_t>(size[0]) * size[1])
        return nullptr;
    auto image = std::make_unique<TextImage>();
    image->width = size[0];
    image->height = size[1];
    image->coverage.resize(data.size() - sizeof size);
    std::memcpy(image->coverage.data(), data.data() + sizeof size, image->coverage.size());
    return image;
}

void KeptTexts::KeepImage(const std::string& name, const TextImage& image) {
    if (!Keeps()) return;
    Prepare();
    Record record{name, {}};
    const std::int32_t size[2] = {image.width, image.height};
    Put(record.data, size, sizeof size);
    Put(record.data, image.coverage.data(), image.coverage.size());
    CacheFile::Write(ImageFile(name), Encode(key_, {&record, 1}));
}

void KeptTexts::Save() {
    if (!Keeps() || !measuresChanged_) return;
    Prepare();
    // Names asked for or added in this run all stay, even when they alone exceed the limit.
    if (measures_.size() > kMaxMeasures)
        std::erase_if(measures_, [](const auto& entry) { return !entry.second.used; });
    std::vector<Record> records;
    records.reserve(measures_.size());
    for (const auto& [name, measurement] : measures_) {
        Record& record = records.emplace_back(Record{name, {}});
        Put(record.data, &measurement.value, sizeof measurement.value);
    }
    CacheFile::Write(dir_ / "measures.bin", Encode(key_, records));
    measuresChanged_ = false;
}

void KeptTexts::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    std::error_code ec;
    // Everything under root_ except this key's folder is deleted, so root_ must hold nothing else
    // of value.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        if (it->path() != dir_) fs::remove_all(it->path(), removeError);
    }
    auto images = FilesIn(dir_, ".text");
    if (images.size() < kMaxImages) return;
    std::sort(images.begin(), images.end());
    // Sorted by time, the oldest come first: of 600 images 344 go and the newest 256 stay.
    for (std::size_t i = 0; i < images.size() - kMaxImages / 2; ++i) {
        std::error_code removeError;
        fs::remove(images[i].second, removeError);
    }
}

std::vector<char> KeptTexts::Encode(std::uint64_t key, std::span<const Record> records) {
    std::vector<char> body;
    for (const Record& record : records) {
        PutSized(body, record.name.data(), record.name.size());
        PutSized(body, record.data.data(), record.data.size());
    }
    return CacheFile::Seal(kKind, key, body);
}

// A record cut short rejects the whole file, while a sealed but empty body gives an empty list,
// not nullopt. The records own copies of their bytes, so the file's buffer may go away afterwards.
std::optional<std::vector<KeptTexts::Record>> KeptTexts::Decode(std::span<const char> file,
                                                                std::uint64_t key) {
    std::optional<std::span<const char>> body = CacheFile::Unseal(file, kKind, key);
    if (!body) return std::nullopt;
    std::vector<Record> records;
    while (!body->empty()) {
        std::span<const char> name, data;
        if (!TakeSized(*body, name) || !TakeSized(*body, data)) return std::nullopt;
        records.push_back({std::string(name.begin(), name.end()), {data.begin(), data.end()}});
    }
    return records;
}

}  // namespace backends
