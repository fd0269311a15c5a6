/*
 * Turns loaded Content into a live scene. Described objects are built recursively: the interface
 * tree at once, the board's pieces as templates that build a copy each time they are used. While
 * the interface is built, objects that hold a role are recorded in a BuiltScene, and the
 * controllers are then wired to their buttons, labels and panels by looking those roles up. The
 * canvas therefore has to be complete before the panels are wired. The same BuiltScene is
 * returned, so the caller can find interface objects by role too.
 */
#include "app/SceneBuilder.h"

#include "engine/ui/RowLayout.h"
#include "game/core/PendingSaves.h"
#include "game/level/Cell.h"
#include "game/level/CreateMap.h"
#include "game/level/LevelController.h"
#include "game/play/KeyboardInput.h"
#include "game/play/PlayerMove.h"
#include "game/play/SwipeInput.h"
#include "game/play/WinController.h"
#include "game/services/AnalyticsBackground.h"
#include "game/services/PrivacyPolicyOnStart.h"
#include "game/services/PushNotifacation.h"
#include "game/ui/BackdropClose.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/Localizations.h"
#include "game/ui/UIController.h"

namespace app {
namespace {

// Adds component T to object and gives it the described config.
template <typename T, typename Config>
T* AddConfigured(engine::GameObject& object, const Config& c) {
    // T has to derive from Config. The cast makes the assignment replace just the Config part, so
    // T's other fields, such as the button references BuildPanels sets afterwards, are left alone.
    T* component = object.AddComponent<T>();
    static_cast<Config&>(*component) = c;
    return component;
}

// Builds one described object's components and children into object.
void BuildInto(engine::GameObject& object, const ObjectDesc& d, BuiltScene* built) {
    // Position, rotation and active state are not applied here. The loop below sets them for each
    // child, so for the root object they are up to whoever called.
    engine::Scene& scene = object.GetScene();
    object.layer = d.layer;
    engine::Transform& t = object.GetTransform();
    t.localScale = d.scale;
    if (d.mesh) AddConfigured<engine::MeshRenderer>(object, *d.mesh);
    if (d.collider) AddConfigured<engine::BoxCollider>(object, *d.collider);
    if (d.particles) AddConfigured<engine::ParticleSystem>(object, *d.particles);
    if (d.rect) AddConfigured<engine::RectTransform>(object, *d.rect);
    if (d.groupAlpha) object.AddComponent<engine::UiGroup>()->alpha = *d.groupAlpha;
    if (d.rowSpacing) object.AddComponent<engine::RowLayout>()->spacing = *d.rowSpacing;
    if (d.image) AddConfigured<engine::Image>(object, *d.image);
    if (d.label) AddConfigured<engine::Label>(object, *d.label);
    // Both languages are stored on the component, next to the label it belongs to, so the text can
    // follow the chosen language.
    if (d.localized) {
        auto* loc = object.AddComponent<game::Localizations>();
        loc->kind = game::LocalizedKind::Label;
        loc->textRus = d.localized->first;
        loc->textEng = d.localized->second;
    }
    if (d.button) object.AddComponent<engine::Button>();
    if (d.swipeArea) object.AddComponent<game::SwipeInput>();
    if (!d.clips.empty()) object.AddComponent<engine::Animator>()->clips = d.clips;
    // built is null for templates, so their objects are never entered as roles. A second object
    // with the same role would replace the first; loading content is what ensures there is exactly
    // one.
    if (built && !d.role.empty()) built->roles[d.role] = &object;
    for (const ObjectDesc& child : d.children) {
        engine::GameObject* c = scene.CreateObject(child.name, &t);
        c->GetTransform().localPosition = child.position;
        c->GetTransform().localRotation =
            engine::Quaternion::Euler(child.rotation.x, child.rotation.y, child.rotation.z);
        BuildInto(*c, child, built);
        // Done last, once the child's components and its whole subtree are in place.
        if (!child.active) c->SetActive(false);
    }
}

engine::Template MakeTemplate(const ObjectDesc& d,
                              std::function<void(engine::GameObject&)> extra = {}) {
    // d and extra are captured by value, so the template owns its description and does not need
    // the Content to stay alive. extra runs after the described components and children exist,
    // which lets the ball's version search for one of its children.
    return engine::Template(d.name, [d, extra](engine::GameObject& root) {
        BuildInto(root, d, nullptr);
        if (extra) extra(root);
    });
}

void BuildBoard(engine::Scene& scene, const Content& content) {
    // at() throws when a layer is missing, so both names have to be among the content's layers.
    int wallLayer = content.layers.at("wall");
    int cellLayer = content.layers.at("cell");
    const Templates& t = content.templates;
    engine::Template impact = MakeTemplate(t.impact);
    auto* board = scene.CreateObject("Board")->AddComponent<game::CreateMap>();
    board->wallTemplate = MakeTemplate(t.wall);
    board->cellTemplate =
        MakeTemplate(t.cell, [](engine::GameObject& root) { root.AddComponent<game::Cell>(); });
    board->baseTemplate = MakeTemplate(t.base);
    // Copied into locals so that the [=] below captures just these values; naming content inside
    // the lambda would copy all of it into the template.
    std::vector<game::Skin> skins = content.skins;
    std::optional<float> speed = content.ballSpeed;
    board->ballTemplate = MakeTemplate(t.ball, [=](engine::GameObject& root) {
        auto* painting = root.AddComponent<game::Painting>();
        // Painting and movement look at different layers: the ball paints what is on the cell
        // layer and is stopped by what is on the wall layer. Both fields take a mask, hence
        // LayerBit rather than the plain layer number.
        painting->paintLayers = engine::LayerBit(cellLayer);
        painting->skins = skins;
        auto* move = root.AddComponent<game::PlayerMove>();
        // When the content gives no speed, PlayerMove keeps its own default.
        if (speed) move->speed = *speed;
        move->wallMask = engine::LayerBit(wallLayer);
        move->impactEffect = impact;
        // The animator sits on a child of the ball, not on its root. A ball described without that
        // child simply leaves the field unset.
        if (engine::Transform* view = root.GetTransform().Find("ViewAnimation")) {
            move->animator = view->GetGameObject().GetComponent<engine::Animator>();
        }
    });

    auto* winner = scene.CreateObject("WinController")->AddComponent<game::WinController>();
    winner->confettiEffect = MakeTemplate(t.confetti);
    // An object with no components, there only to mark a position for the confetti.
    engine::GameObject* anchor = scene.CreateObject("ConfettiAnchor");
    anchor->GetTransform().localPosition = content.confettiAnchor;
    winner->confettiAnchor = anchor;
}

// Creates the controllers and hands them the interface objects they work with. Run it only after
// the canvas is built, since the lookups read the roles gathered then. The role names used here
// have to match those declared in kRoles, which also says what kind of component each one must
// carry.
void BuildPanels(engine::Scene& scene, const Content& content, const BuiltScene& built) {
    auto* ui = scene.CreateObject("UIController")->AddComponent<game::UIController>();
    ui->nextButton = built.Get<engine::Button>("nextButton");
    ui->levelLabel = built.Get<engine::Label>("levelLabel");
    ui->winPanel = built.Role("winPanel");
    ui->winPanelFirstGroup = built.Role("winPanelFirstGroup");
    ui->winPanelSecondGroup = built.Role("winPanelSecondGroup");
    ui->skipButton = built.Get<engine::Button>("skipButton");
    ui->playPanel = built.Role("playPanel");
    ui->settingsButton = built.Get<engine::Button>("settingsButton");
    ui->closeSettingsButton = built.Get<engine::Button>("closeSettingsButton");
    ui->settingsPanel = built.Role("settingsPanel");
    // The component is added in code, so the content does not have to describe it.
    if (engine::GameObject* panel = ui->settingsPanel.Get())
        panel->AddComponent<game::BackdropClose>();
    ui->winText = built.Role("winText");
    ui->transitionAnimator = built.Get<engine::Animator>("transition");

    // The described settings are copied in first and the buttons assigned after, as the buttons
    // come from the interface and not from the content.
    auto* gs =
        AddConfigured<game::GameSettings>(*scene.CreateObject("GameSettings"), content.settings);
    gs->soundButton = built.Get<engine::Button>("soundButton");
    gs->musicButton = built.Get<engine::Button>("musicButton");
    gs->pushButton = built.Get<engine::Button>("pushButton");
    gs->facebookButton = built.Get<engine::Button>("facebookButton");
    gs->twitterButton = built.Get<engine::Button>("twitterButton");
    gs->moreGamesButton = built.Get<engine::Button>("moreGamesButton");
    gs->privacyButton = built.Get<engine::Button>("privacyButton");

    // Unlike the other controllers here, this one goes on an interface object instead of a new
    // one. The pointer is used straight away, so it relies on the check made when content is
    // loaded that some object holds this role.
    engine::GameObject* consent = built.Role("consent");
    auto* privacy = consent->AddComponent<game::PrivacyPolicyOnStart>();
    privacy->privacyPolicyUrl = content.privacyPolicyUrl;
    privacy->consentPanel = built.Role("consentPanel");
    privacy->policyButton = built.Get<engine::Button>("policyButton");
    privacy->acceptButton = built.Get<engine::Button>("acceptButton");
    privacy->exitButton = built.Get<engine::Button>("exitButton");

    AddConfigured<game::AdmobBackground>(*scene.CreateObject("AdmobBackground"), content.adIds);
    // The timing values come from the content, while the two panels are reached through the
    // animators on their role objects.
    auto* pacing =
        AddConfigured<game::AdsManager>(*scene.CreateObject("AdsManager"), content.adPacing);
    pacing->requestPanel = built.Get<engine::Animator>("requestPanel");
    pacing->rewardPanel = built.Get<engine::Animator>("rewardPanel");
}

}  // namespace

// Gives nullptr for a name no object was recorded under, so callers have to allow for it.
engine::GameObject* BuiltScene::Role(std::string_view name) const {
    auto it = roles.find(name);
    return it == roles.end() ? nullptr : it->second.Get();
}

// Null in two cases: no object holds the role, or the one that does has no Button.
engine::Button* BuiltScene::ButtonOf(std::string_view name) const {
    engine::GameObject* o = Role(name);
    return o ? o->GetComponent<engine::Button>() : nullptr;
}

// Creates the scene's objects in a fixed order: camera, save data, texts, language and sound
// first, then the board, the interface and its controllers, and the level controller near the end.
// When adding a step that looks up a role, place it after the canvas has been built.
BuiltScene BuildScene(engine::Scene& scene, const Content& content) {
    BuiltScene built;
    engine::GameObject* camera = scene.CreateObject(content.camera.name);
    camera->GetTransform().localPosition = content.camera.position;
    camera->GetTransform().localRotation = engine::Quaternion::Euler(
        content.camera.rotation.x, content.camera.rotation.y, content.camera.rotation.z);
    camera->AddComponent<engine::Camera>();

    AddConfigured<game::SaveManager>(*scene.CreateObject("SaveManager"), content.save);
    auto* texts = scene.CreateObject("LocalizationBase")->AddComponent<game::LocalizationBase>();
    texts->entries = content.texts;
    scene.CreateObject("LocalizationManager")->AddComponent<game::LocalizationManager>()->language =
        content.language;
    scene.CreateObject("SoundManager")->AddComponent<game::SoundManager>()->sounds = content.sounds;

    BuildBoard(scene, content);

    engine::GameObject* canvas = scene.CreateObject(content.ui.name);
    canvas->AddComponent<engine::Canvas>();
    // The one call that passes a BuiltScene, so roles come from the interface tree alone. The
    // canvas object itself is the root of that tree and can hold a role like its descendants.
    BuildInto(*canvas, content.ui, &built);
    canvas->AddComponent<game::KeyboardInput>();
    BuildPanels(scene, content, built);

    scene.CreateObject("AnalyticsBackground")->AddComponent<game::AnalyticsBackground>();
    scene.CreateObject("PushNotifacation")->AddComponent<game::PushNotifacation>();
    scene.CreateObject("LevelController")->AddComponent<game::LevelController>();
    // The notice is an interface object, so this line too depends on the roles gathered above.
    scene.CreateObject("PendingSaves")->AddComponent<game::PendingSaves>()->notice =
        built.Role("saveNotice");
    return built;
}

}  // namespace app
