#include "engine/loop/Input.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<Key>& Pressed() {
    static std::vector<Key> keys;
    return keys;
}

}  // namespace

bool Input::GetKeyDown(Key key) {
    const auto& keys = Pressed();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Input::BeginFrame() { Pressed().clear(); }
void Input::Press(Key key) { Pressed().push_back(key); }

}  // namespace engine
