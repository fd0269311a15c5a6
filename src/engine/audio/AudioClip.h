#pragma once

#include <memory>
#include <string>

#include "engine/audio/WavFile.h"

namespace engine {

// A sound asset: its name, its samples and its length. A clip made from a file holds only its
// length until something asks for its samples (a mixer, when the clip first plays), so a game
// without sound output never keeps them in memory.
struct AudioClip {
    std::string name;
    // The decoded samples; empty until first asked for when the clip comes from a file.
    mutable std::shared_ptr<const PcmClip> pcm;

    // Reads and checks the file now (a bad file is a content error at start), keeping only its
    // length. Returns nullptr and writes the reason to *error when the file is unusable.
    static std::shared_ptr<AudioClip> FromFile(std::string name, std::string path,
                                               std::string* error);

    double Length() const { return pcm ? pcm->LengthSeconds() : fileLength_; }
    // The samples, read from the file the first time; null (with one error line) when the file
    // can no longer be read.
    const std::shared_ptr<const PcmClip>& Samples() const;

private:
    std::string path_;
    double fileLength_ = 0;
    mutable bool readFailed_ = false;
};

}  // namespace engine
