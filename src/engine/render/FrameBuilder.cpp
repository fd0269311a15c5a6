/*
 * Fills one reused Frame with the 3D view, the UI and the playing sounds, in that order, and
 * returns a reference that the next Build overwrites.
 */
#include "engine/render/FrameBuilder.h"

#include "engine/audio/Audio.h"
#include "engine/render/SceneView.h"

namespace engine {

const Frame& FrameBuilder::Build(Scene& scene, Vector2 screen, TextMeasurer& text,
                                 bool handCursor) {
    frame_.screen = screen;
    frame_.handCursor = handCursor;
    CollectView(scene, screen, frame_);
    ui_.Collect(scene, screen, text, frame_.ui);
    // Looks through the UI items, so it has to follow Collect.
    frame_.coveringItem = CoveringItem(frame_.ui, screen);
    frame_.voices.clear();
    for (const AudioSource* source : AudioSource::All()) {
        if (!source->IsPlaying() || !source->clip) continue;
        frame_.voices.push_back({source->PlaySerial(), source->clip, source->mute, source->loop});
    }
    return frame_;
}

}  // namespace engine
