#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/core/SaveManager.h"
#include "game/level/Painting.h"
#include "game/services/AdmobBackground.h"
#include "game/services/AdsManager.h"
#include "game/ui/GameSettings.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/SoundManager.h"

namespace app {

// One object of the content, with what it carries and its children. The same grammar describes
// board templates and interface elements. Components are described by their own config structs,
// so each property is declared once, with its default, on the component.
struct ObjectDesc {
    std::string name;
    std::string field;  // where the file describes it, for messages
    bool active = true;
    int layer = 0;
    engine::Vector3 position;
    engine::Vector3 rotation;  // Euler degrees
    engine::Vector3 scale = engine::Vector3::One();
    std::optional<engine::MeshRendererConfig> mesh;
    std::optional<engine::BoxColliderConfig> collider;
    std::optional<engine::ParticleSystemConfig> particles;
    std::map<std::string, engine::AnimationClip, std::less<>> clips;
    std::optional<engine::RectTransformConfig> rect;
    std::optional<engine::ImageConfig> image;
    std::optional<engine::LabelConfig> label;
    bool button = false;
    std::optional<float> groupAlpha;
    std::optional<float> rowSpacing;  // lays the children out in a centred row
    std::optional<std::pair<std::string, std::string>> localized;  // Russian, English
    std::string role;
    bool swipeArea = false;
    std::vector<ObjectDesc> children;
};

// The board templates content must describe.
struct Templates {
    ObjectDesc wall, cell, base, ball, impact, confetti;
};

// Everything scene.json holds, read and checked whole.
struct Content {
    std::map<std::string, int> layers;
    ObjectDesc camera;
    Templates templates;
    engine::Vector3 confettiAnchor{0, 5, 0};
    std::optional<float> ballSpeed;  // the ball's own default when absent
    std::vector<game::Skin> skins;
    std::vector<game::SoundManager::Atributes> sounds;
    game::LanguageMode language = game::LanguageMode::Auto;
    std::vector<game::LocElement> texts;
    game::GameSettingsConfig settings;
    game::AdmobBackgroundConfig adIds;
    game::AdsManagerConfig adPacing;
    game::SaveManagerConfig save;
    std::string privacyPolicyUrl;
    ObjectDesc ui;
};

}  // namespace app
