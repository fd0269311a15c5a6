#pragma once

#include <functional>
#include <vector>

namespace game {

// A parameterless event: listeners run in the order added.
class SimpleEvent {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void Invoke() const {
        for (const auto& l : listeners_) l();
    }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace game
