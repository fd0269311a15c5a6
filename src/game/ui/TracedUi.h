#pragma once

#include <string_view>

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace game {

// Shows or hides an interface object, reporting the change to the trace. Null does nothing.
void SetPanelActive(engine::GameObject* panel, bool active);
// Sets a label's text, reporting it to the trace. Null does nothing.
void SetLabelText(engine::Label* label, std::string_view text);

}  // namespace game
