#include "engine/render/Render.h"

#include "engine/core/Scene.h"

namespace engine {

Color Material::GetColor(std::string_view property, Color fallback) const {
    auto it = colors.find(property);
    return it == colors.end() ? fallback : it->second;
}

Camera* Camera::Main() { return Scene::Current().FindObjectOfType<Camera>(); }

void ParticleSystem::OnEnable() { startTime_ = Scene::Current().GetClock().RealTime(); }

}  // namespace engine
