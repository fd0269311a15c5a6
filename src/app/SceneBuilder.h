#pragma once

#include <map>
#include <string>
#include <string_view>

#include "app/Content.h"
#include "app/Roles.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace app {

// What the app needs to reach after the scene is built.
struct BuiltScene {
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> roles;

    // The object holding the role, or nullptr (a name from outside: a script, a test).
    engine::GameObject* Role(std::string_view name) const;
    engine::Button* ButtonOf(std::string_view name) const;
    // The component T of the object holding a declared role.
    template <typename T> engine::Ref<T> Get(RoleName role) const {
        engine::GameObject* o = Role(role.Name());
        return engine::Ref<T>(o ? o->GetComponent<T>() : nullptr);
    }
};

// Assembles the game scene from checked content: managers, board templates, interface. Runs
// inside the scene's load batch, so every creation hook runs afterwards in the order objects
// were added.
BuiltScene BuildScene(engine::Scene& scene, const Content& content);

}  // namespace app
