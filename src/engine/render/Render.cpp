/*
 * Looks up the main camera in the current scene on every call, and restarts a burst's clock
 * whenever it is enabled.
 */
#include "engine/render/Render.h"

#include "engine/core/Scene.h"

namespace engine {

Camera* Camera::Main() { return Scene::Current().FindObjectOfType<Camera>(); }

void ParticleSystem::OnEnable() { startTime_ = Scene::Current().GetClock().RealTime(); }

}  // namespace engine
