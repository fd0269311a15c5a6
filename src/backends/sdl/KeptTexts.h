#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backends/gles/TextImage.h"

namespace backends {

// What a font choice measured and drew, kept on disk so that a later start showing the same
// texts opens no font (see FontLibraries). The files for one key live in a folder of their own:
// "measures.bin" holds every width and line height, read as the folder is opened; each image is
// a file of its own, read when its text is first shown. Every file carries the key and a
// checksum; one that is damaged, cut short or of another key reads as missing, and its text is
// measured or drawn again.
//
// The key names the font choice (its kept answer, see FontChoice) and the build of the code that
// draws with it, so new fonts or a new build of the game draw everything afresh.
class KeptTexts {
public:
    struct Record {
        std::string name;
        std::vector<char> data;
        bool operator==(const Record&) const = default;
    };

    // Keeps nothing.
    KeptTexts() = default;
    // The texts kept under root for this choice; nothing is kept when root is empty or the code
    // has no build id.
    KeptTexts(const std::filesystem::path& root, std::string_view choice);

    bool Keeps() const { return !dir_.empty(); }
    std::uint64_t Key() const { return key_; }
    const std::filesystem::path& Folder() const { return dir_; }
    // True when no measurement was read: nothing was kept under this key yet.
    bool Empty() const { return measures_.empty(); }

    std::optional<float> Measure(const std::string& name);
    void KeepMeasure(const std::string& name, float value);
    std::unique_ptr<TextImage> Image(const std::string& name) const;
    void KeepImage(const std::string& name, const TextImage& image);
    // Writes the measurements when any are new.
    void Save();

    // At most this many images are kept under a key: past it, the oldest half go.
    static constexpr std::size_t kMaxImages = 512;
    // Past this many measurements, only those of the run that saves them are kept.
    static constexpr std::size_t kMaxMeasures = 4096;

    // The file format on its own: Decode gives the records only from a whole file of this key.
    static std::vector<char> Encode(std::uint64_t key, std::span<const Record> records);
    static std::optional<std::vector<Record>> Decode(std::span<const char> file, std::uint64_t key);

private:
    std::filesystem::path ImageFile(const std::string& name) const;
    // Before the first write of a run: folders of other keys go, and the oldest images when
    // there are too many.
    void Prepare();

    std::filesystem::path root_;
    std::filesystem::path dir_;
    std::uint64_t key_ = 0;
    struct Measurement {
        float value = 0;
        bool used = false;  // read or made in this run
    };
    std::unordered_map<std::string, Measurement> measures_;
    bool measuresChanged_ = false;
    bool prepared_ = false;
};

}  // namespace backends
