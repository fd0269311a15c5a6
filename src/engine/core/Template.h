#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// A reusable object hierarchy: what a scene editor's template holds. Instantiating it makes a new
// root object with the template's name and lets the build function add children, components and
// field values to it; the scene then runs the lifecycle hooks of the whole hierarchy.
class Template {
public:
    using Build = std::function<void(GameObject& root)>;

    Template() = default;
    Template(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}

    explicit operator bool() const { return static_cast<bool>(build_); }
    const std::string& Name() const { return name_; }
    void BuildInto(GameObject& root) const { build_(root); }

private:
    std::string name_;
    Build build_;
};

}  // namespace engine
