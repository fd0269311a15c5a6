#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ContentReader.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "game/level/Painting.h"

namespace app {

struct MeshDesc {
    engine::Mesh mesh = engine::Mesh::Cube;
    engine::Material material;
};
struct ColliderDesc {
    engine::Vector3 center;
    engine::Vector3 size = engine::Vector3::One();
};
struct ParticleDesc {
    engine::Color startColor = engine::Color::White();
    int count = 16;
    float lifetime = 0.6f, speed = 2.5f, size = 0.15f, gravity = 4, spread = 1;
    std::uint32_t seed = 1;
};
struct RectDesc {
    engine::Vector2 anchorMin{0, 0}, anchorMax{1, 1}, offsetMin{0, 0}, offsetMax{0, 0};
};
struct ImageDesc {
    engine::Color color = engine::Color::White();
    std::string sprite;
    float cornerRadius = 0;
    bool raycastTarget = true;
};
struct LabelDesc {
    std::string text;
    engine::Color color = engine::Color::White();
    float fontSize = 48;
    engine::TextAlign align = engine::TextAlign::Center;
    bool bold = false;
};

// One object of the content, with what it carries and its children. The same grammar describes
// board templates and interface elements.
struct ObjectDesc {
    std::string name;
    bool active = true;
    int layer = 0;
    engine::Vector3 position;
    engine::Vector3 rotation;  // Euler degrees
    engine::Vector3 scale = engine::Vector3::One();
    std::optional<MeshDesc> mesh;
    std::optional<ColliderDesc> collider;
    std::optional<ParticleDesc> particles;
    std::map<std::string, engine::AnimationClip, std::less<>> clips;
    std::optional<RectDesc> rect;
    std::optional<ImageDesc> image;
    std::optional<LabelDesc> label;
    bool button = false;
    std::optional<float> groupAlpha;
    std::optional<std::pair<std::string, std::string>> localized;  // Russian, English
    std::string role;
    bool swipeArea = false;
    std::vector<ObjectDesc> children;
};

// Everything scene.json holds, validated.
struct Content {
    std::filesystem::path assetDir;
    std::map<std::string, int> layers;
    ObjectDesc camera;
    std::map<std::string, ObjectDesc, std::less<>>
        templates;  // wall, cell, base, ball, impact, confetti
    engine::Vector3 confettiAnchor;
    float ballSpeed = 10;
    std::vector<game::Skin> skins;
    std::vector<std::pair<std::string, std::string>> sounds;  // key, file
    std::string language = "auto";
    std::vector<std::array<std::string, 3>> texts;  // key, Russian, English
    nlohmann::json settings;
    nlohmann::json ads;
    nlohmann::json save;
    std::string privacyPolicyUrl;
    ObjectDesc ui;
};

// Reads and validates scene.json; throws ContentError naming the file and field.
Content LoadContent(const std::filesystem::path& assetDir);

// What the app needs to reach after the scene is built.
struct BuiltScene {
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> roles;

    engine::GameObject* Role(std::string_view name) const;
    engine::Button* ButtonOf(std::string_view name) const;
};

// Assembles the game scene from content: managers, board templates, interface. Runs inside the
// scene's load batch, so every creation hook runs afterwards in the order objects were added.
BuiltScene BuildScene(engine::Scene& scene, const Content& content);

}  // namespace app
