/*
 * Button, key and visibility events join a queue as they arrive, while moves only add to a running
 * sum that Up or Drain turns into one event.
 */
#include "backends/web/PageInput.h"

namespace backends {

using Type = engine::InputEvent::Type;

void PageInput::SetGeometry(float scale, float cssHeight) {
    scale_ = scale;
    cssHeight_ = cssHeight;
}

// With scale 2 and a CSS height of 100, the point (10, 30) becomes (20, 140).
engine::Vector2 PageInput::ToDrawable(float x, float y) const {
    return {x * scale_, (cssHeight_ - y) * scale_};
}

bool PageInput::Down(int pointer, float x, float y) {
    if (pointer_ >= 0) return false;
    pointer_ = pointer;
    last_ = ToDrawable(x, y);
    pending_.push_back({Type::PointerDown, last_, {}, {}});
    return true;
}

void PageInput::Move(int pointer, float x, float y) {
    if (pointer != pointer_) return;
    engine::Vector2 at = ToDrawable(x, y);
    // Moves from 10 to 14 to 11 sum to 1, reported at 11.
    moveSum_ = moveSum_ + (at - last_);
    moveAt_ = at;
    last_ = at;
    moved_ = true;
}

void PageInput::Up(int pointer, float x, float y) {
    if (pointer != pointer_) return;
    // A release away from the last position counts as one more move, so its travel is kept.
    if (ToDrawable(x, y) != last_) Move(pointer, x, y);
    // The moves before the release belong before it.
    if (moved_) pending_.push_back({Type::PointerMove, moveAt_, moveSum_, {}});
    moved_ = false;
    moveSum_ = {};
    pending_.push_back({Type::PointerUp, last_, {}, {}});
    pointer_ = -1;
}

void PageInput::Key(engine::Key key) { pending_.push_back({Type::KeyDown, {}, {}, key}); }

void PageInput::Visibility(bool visible) {
    pending_.push_back({visible ? Type::Resume : Type::Pause, {}, {}, {}});
}

void PageInput::Drain(std::vector<engine::InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Up flushes its own moves, so these follow any queued Down.
    if (moved_) out.push_back({Type::PointerMove, moveAt_, moveSum_, {}});
    moved_ = false;
    moveSum_ = {};
}

}  // namespace backends
