#pragma once

#include <vector>

#include "engine/loop/Input.h"

namespace backends {

// Gathers the page's pointer and key events between two frames and hands them over as engine
// input: one pointer (the mouse, or the first finger down), its moves summed into one move event
// a frame, positions in drawable pixels with y up. The browser coalesces and splits moves as it
// likes, so only their sum means anything.
class PageInput {
public:
    // Each position is in CSS pixels from the canvas's top-left corner; scale is drawable pixels
    // per CSS pixel and height the canvas's height in CSS pixels.
    void SetGeometry(float scale, float cssHeight);
    // Returns false when another pointer is already down (a second finger).
    bool Down(int pointer, float x, float y);
    void Move(int pointer, float x, float y);
    void Up(int pointer, float x, float y);
    void Key(engine::Key key);
    void Visibility(bool visible);

    // Appends what happened since the last call, in order: keys, down, the summed move, up.
    void Drain(std::vector<engine::InputEvent>& out);

private:
    engine::Vector2 ToDrawable(float x, float y) const;

    float scale_ = 1;
    float cssHeight_ = 1;
    int pointer_ = -1;  // the pointer followed, -1 for none
    std::vector<engine::InputEvent> pending_;
    bool moved_ = false;
    engine::Vector2 moveAt_, moveSum_;
    engine::Vector2 last_;
};

}  // namespace backends
