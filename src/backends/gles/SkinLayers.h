#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace backends {

// Which layer of a texture array holds which ball skin. A skin keeps its layer while it is
// drawn; a new one takes the layer idle longest, and when every layer is in use this frame the
// array doubles.
class SkinLayers {
public:
    explicit SkinLayers(int layers);

    // Starts a frame: layers used before it become free to take.
    void BeginFrame() { ++frame_; }

    struct Slot {
        int layer;
        bool fresh;  // the layer has just been given this skin: its pixels need uploading
    };
    // The layer for this skin (not empty) this frame. May grow Layers(); then every named layer
    // needs its pixels again.
    Slot Acquire(const std::string& skin);

    int Layers() const { return static_cast<int>(names_.size()); }
    // Whether a layer holds this skin already.
    bool Holds(const std::string& skin) const;
    // The skin a layer holds, empty for none.
    const std::string& NameOf(int layer) const { return names_[static_cast<std::size_t>(layer)]; }

private:
    std::vector<std::string> names_;
    std::vector<std::uint64_t> used_;
    std::uint64_t frame_ = 0;
};

}  // namespace backends
