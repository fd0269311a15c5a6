/*
 * Assigns skins to texture layers by stamping a layer with the frame number at each Acquire and
 * reusing the one with the oldest stamp. BeginFrame has to come before the first Acquire: stamps
 * and frame_ both start at 0, so until then the layers count as in use.
 */
#include "backends/gles/SkinLayers.h"

#include <algorithm>

namespace backends {

// At least one layer, since doubling an empty list would not grow it.
SkinLayers::SkinLayers(int layers)
    : names_(static_cast<std::size_t>(std::max(layers, 1))),
      used_(static_cast<std::size_t>(std::max(layers, 1)), 0) {}

bool SkinLayers::Holds(const std::string& skin) const {
    return std::find(names_.begin(), names_.end(), skin) != names_.end();
}

SkinLayers::Slot SkinLayers::Acquire(const std::string& skin) {
    auto found = std::find(names_.begin(), names_.end(), skin);
    if (found != names_.end()) {
        auto layer = static_cast<std::size_t>(found - names_.begin());
        used_[layer] = frame_;
        return {static_cast<int>(layer), false};
    }
    int layer = -1;
    for (int l = 0; l < Layers(); ++l) {
        auto used = used_[static_cast<std::size_t>(l)];
        if (used == frame_) continue;
        if (layer < 0 || used < used_[static_cast<std::size_t>(layer)]) layer = l;
    }
    if (layer < 0) {
        // Doubling from 4 hands out layer 4 and leaves 5 to 7 unnamed with stamp 0, so they are
        // the next to be taken.
        layer = Layers();
        names_.resize(names_.size() * 2);
        used_.resize(used_.size() * 2, 0);
    }
    names_[static_cast<std::size_t>(layer)] = skin;
    used_[static_cast<std::size_t>(layer)] = frame_;
    return {layer, true};
}

}  // namespace backends
