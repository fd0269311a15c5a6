#include "app/SceneBuilder.h"

#include <fstream>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/audio/WavFile.h"
#include "engine/core/GameObject.h"
#include "game/core/SaveManager.h"
#include "game/level/Cell.h"
#include "game/level/CreateMap.h"
#include "game/level/LevelController.h"
#include "game/play/PlayerMove.h"
#include "game/play/SwipeInput.h"
#include "game/play/WinController.h"
#include "game/services/AdmobBackground.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsBackground.h"
#include "game/services/PrivacyPolicyOnStart.h"
#include "game/ui/GameSettings.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UIController.h"

namespace app {
namespace {

const char* const kTemplateNames[] = {"wall", "cell", "base", "ball", "impact", "confetti"};

engine::Mesh ParseMesh(const ContentReader& r, const std::string& key) {
    std::string m = r.String(key);
    if (m == "cube") return engine::Mesh::Cube;
    if (m == "tile") return engine::Mesh::Tile;
    if (m == "sphere") return engine::Mesh::Sphere;
    if (m == "pillar") return engine::Mesh::Pillar;
    r.Fail(key, "must be one of cube, tile, sphere, pillar, not \"" + m + "\"");
}

engine::AnimatedProperty ParseProperty(const ContentReader& r, const std::string& key) {
    std::string p = r.String(key);
    if (p == "scale") return engine::AnimatedProperty::LocalScale;
    if (p == "offset") return engine::AnimatedProperty::LocalOffset;
    if (p == "labelAlpha") return engine::AnimatedProperty::LabelAlpha;
    if (p == "groupAlpha") return engine::AnimatedProperty::GroupAlpha;
    r.Fail(key, "must be one of scale, offset, labelAlpha, groupAlpha, not \"" + p + "\"");
}

engine::AnimationClip ParseClip(const ContentReader& r) {
    engine::AnimationClip clip;
    clip.duration = static_cast<float>(r.Number("duration"));
    if (clip.duration < 0) r.Fail("duration", "must not be negative");
    clip.deactivateAtEnd = r.Bool("hideAtEnd", false);
    for (const ContentReader& t : r.Array("tracks")) {
        engine::AnimationTrack track;
        track.property = ParseProperty(t, "property");
        const nlohmann::json& keys =
            t.Node().contains("keys") ? t.Node()["keys"] : nlohmann::json();
        if (!keys.is_array() || keys.empty()) t.Fail("keys", "must be a list of [time, value...]");
        float last = -1;
        for (const auto& k : keys) {
            if (!k.is_array() || (k.size() != 2 && k.size() != 4))
                t.Fail("keys", "each key must be [time, a] or [time, x, y, z]");
            for (const auto& v : k) {
                if (!v.is_number()) t.Fail("keys", "must hold numbers");
            }
            engine::AnimationKey key{k[0].get<float>(), {k[1].get<float>(), 0, 0}};
            if (k.size() == 4)
                key.value = {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()};
            if (key.time < last) t.Fail("keys", "times must not go backwards");
            last = key.time;
            track.keys.push_back(key);
        }
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

engine::TextAlign ParseAlign(const ContentReader& r) {
    std::string a = r.String("align", "center");
    if (a == "center") return engine::TextAlign::Center;
    if (a == "left") return engine::TextAlign::Left;
    if (a == "right") return engine::TextAlign::Right;
    r.Fail("align", "must be left, center or right");
}

ObjectDesc ParseObject(const ContentReader& r, const std::map<std::string, int>& layers) {
    ObjectDesc d;
    d.name = r.String("name");
    d.active = r.Bool("active", true);
    if (r.Has("layer")) {
        std::string layer = r.String("layer");
        auto it = layers.find(layer);
        if (it == layers.end())
            r.Fail("layer", "names no layer of the 'layers' table: \"" + layer + "\"");
        d.layer = it->second;
    }
    d.position = r.Vec3("position", {});
    d.rotation = r.Vec3("rotation", {});
    d.scale = r.Vec3("scale", engine::Vector3::One());
    d.role = r.String("role", "");
    d.swipeArea = r.Bool("swipeArea", false);
    d.button = r.Bool("button", false);
    if (r.Has("mesh")) {
        ContentReader m = r.Child("mesh");
        MeshDesc mesh;
        mesh.mesh = ParseMesh(m, "kind");
        mesh.material.color = m.Color("color", engine::Color::White());
        mesh.material.texture = m.String("texture", "");
        for (const std::string& k : m.Keys("colors"))
            mesh.material.SetColor(k, m.Child("colors").Color(k));
        d.mesh = mesh;
    }
    if (r.Has("collider")) {
        ContentReader c = r.Child("collider");
        d.collider = ColliderDesc{c.Vec3("center", {}), c.Vec3("size", engine::Vector3::One())};
    }
    if (r.Has("particles")) {
        ContentReader p = r.Child("particles");
        ParticleDesc ps;
        ps.startColor = p.Color("color", engine::Color::White());
        ps.count = p.Int("count", 16);
        if (ps.count < 0 || ps.count > 2000) p.Fail("count", "must be between 0 and 2000");
        ps.lifetime = static_cast<float>(p.Number("lifetime", 0.6));
        ps.speed = static_cast<float>(p.Number("speed", 2.5));
        ps.size = static_cast<float>(p.Number("size", 0.15));
        ps.gravity = static_cast<float>(p.Number("gravity", 4));
        ps.spread = static_cast<float>(p.Number("spread", 1));
        ps.seed = static_cast<std::uint32_t>(p.Int("seed", 1));
        d.particles = ps;
    }
    if (r.Has("animations")) {
        ContentReader a = r.Child("animations");
        for (const std::string& trigger : r.Keys("animations"))
            d.clips[trigger] = ParseClip(a.Child(trigger));
    }
    if (r.Has("rect")) {
        ContentReader rc = r.Child("rect");
        d.rect = RectDesc{rc.Vec2("anchorMin", {0, 0}), rc.Vec2("anchorMax", {1, 1}),
                          rc.Vec2("offsetMin", {0, 0}), rc.Vec2("offsetMax", {0, 0})};
    }
    if (r.Has("image")) {
        ContentReader i = r.Child("image");
        d.image = ImageDesc{i.Color("color", engine::Color::White()), i.String("sprite", ""),
                            static_cast<float>(i.Number("radius", 0)), i.Bool("raycast", true)};
    }
    if (r.Has("label")) {
        ContentReader l = r.Child("label");
        d.label = LabelDesc{l.String("text", ""), l.Color("color", engine::Color::White()),
                            static_cast<float>(l.Number("size", 48)), ParseAlign(l),
                            l.Bool("bold", false)};
        if (l.Has("rus") || l.Has("eng"))
            d.localized = std::make_pair(l.String("rus", ""), l.String("eng", ""));
    }
    if (r.Has("group")) d.groupAlpha = static_cast<float>(r.Number("group"));
    for (const ContentReader& c : r.Array("children")) d.children.push_back(ParseObject(c, layers));
    return d;
}

game::Skin ParseSkin(const ContentReader& r) {
    return {r.String("texture"), r.Color("background"), r.Color("wall"),  r.Color("cell0"),
            r.Color("cell1"),    r.Color("track0"),     r.Color("track1")};
}

// Builds one described object's components and children into object.
void BuildInto(engine::GameObject& object, const ObjectDesc& d, BuiltScene* built) {
    engine::Scene& scene = object.GetScene();
    object.layer = d.layer;
    engine::Transform& t = object.GetTransform();
    t.localScale = d.scale;
    if (d.mesh) {
        auto* m = object.AddComponent<engine::MeshRenderer>();
        m->mesh = d.mesh->mesh;
        m->material = d.mesh->material;
    }
    if (d.collider) {
        auto* c = object.AddComponent<engine::BoxCollider>();
        c->center = d.collider->center;
        c->size = d.collider->size;
    }
    if (d.particles) {
        auto* p = object.AddComponent<engine::ParticleSystem>();
        p->startColor = d.particles->startColor;
        p->count = d.particles->count;
        p->lifetime = d.particles->lifetime;
        p->speed = d.particles->speed;
        p->size = d.particles->size;
        p->gravity = d.particles->gravity;
        p->spread = d.particles->spread;
        p->seed = d.particles->seed;
    }
    if (d.rect) {
        auto* r = object.AddComponent<engine::RectTransform>();
        r->anchorMin = d.rect->anchorMin;
        r->anchorMax = d.rect->anchorMax;
        r->offsetMin = d.rect->offsetMin;
        r->offsetMax = d.rect->offsetMax;
    }
    if (d.groupAlpha) object.AddComponent<engine::UiGroup>()->alpha = *d.groupAlpha;
    if (d.image) {
        auto* i = object.AddComponent<engine::Image>();
        i->color = d.image->color;
        i->sprite = d.image->sprite;
        i->cornerRadius = d.image->cornerRadius;
        i->raycastTarget = d.image->raycastTarget;
    }
    if (d.label) {
        auto* l = object.AddComponent<engine::Label>();
        l->text = d.label->text;
        l->color = d.label->color;
        l->fontSize = d.label->fontSize;
        l->align = d.label->align;
        l->bold = d.label->bold;
    }
    if (d.localized) {
        auto* loc = object.AddComponent<game::Localizations>();
        loc->kind = game::LocalizedKind::Label;
        loc->textRus = d.localized->first;
        loc->textEng = d.localized->second;
    }
    if (d.button) object.AddComponent<engine::Button>();
    if (d.swipeArea) object.AddComponent<game::SwipeInput>();
    if (!d.clips.empty()) object.AddComponent<engine::Animator>()->clips = d.clips;
    if (built && !d.role.empty()) built->roles[d.role] = &object;
    for (const ObjectDesc& child : d.children) {
        engine::GameObject* c = scene.CreateObject(child.name, &t);
        c->GetTransform().localPosition = child.position;
        c->GetTransform().localRotation =
            engine::Quaternion::Euler(child.rotation.x, child.rotation.y, child.rotation.z);
        BuildInto(*c, child, built);
        if (!child.active) c->SetActive(false);
    }
}

engine::Template MakeTemplate(const ObjectDesc& d,
                              std::function<void(engine::GameObject&)> extra = {}) {
    return engine::Template(d.name, [d, extra](engine::GameObject& root) {
        BuildInto(root, d, nullptr);
        if (extra) extra(root);
    });
}

template <typename T> engine::Ref<T> RoleComponent(const BuiltScene& built, const char* role) {
    engine::GameObject* o = built.Role(role);
    return engine::Ref<T>(o ? o->GetComponent<T>() : nullptr);
}

std::shared_ptr<const engine::AudioClip> LoadClip(const Content& content, const std::string& key,
                                                  const std::string& file) {
    std::string error;
    auto clip = engine::AudioClip::FromFile(key, (content.assetDir / file).string(), &error);
    if (!clip) throw ContentError("scene.json: sound '" + key + "': " + error);
    return clip;
}

}  // namespace

engine::GameObject* BuiltScene::Role(std::string_view name) const {
    auto it = roles.find(name);
    return it == roles.end() ? nullptr : it->second.Get();
}

engine::Button* BuiltScene::ButtonOf(std::string_view name) const {
    engine::GameObject* o = Role(name);
    return o ? o->GetComponent<engine::Button>() : nullptr;
}

Content LoadContent(const std::filesystem::path& assetDir) {
    std::filesystem::path file = assetDir / "scene.json";
    std::ifstream in(file);
    if (!in) throw ContentError(file.string() + ": cannot be read");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(file.string() + ": not valid JSON: " + e.what());
    }
    ContentReader root(json, file.string(), "");
    Content c;
    c.assetDir = assetDir;
    for (const std::string& k : root.Keys("layers")) {
        int layer = root.Child("layers").Int(k, -1);
        if (layer < 0 || layer > 31) root.Child("layers").Fail(k, "must be a layer number 0..31");
        c.layers[k] = layer;
    }
    for (const char* needed : {"wall", "cell", "base"}) {
        if (!c.layers.count(needed))
            root.Fail("layers", std::string("needs the layer \"") + needed + "\"");
    }
    c.camera = ParseObject(root.Child("camera"), c.layers);
    ContentReader templates = root.Child("templates");
    for (const char* name : kTemplateNames)
        c.templates[name] = ParseObject(templates.Child(name), c.layers);
    c.confettiAnchor = root.Vec3("confettiAnchor", {0, 5, 0});
    ContentReader ball = root.Child("ball");
    c.ballSpeed = static_cast<float>(ball.Number("speed", 10));
    if (!(c.ballSpeed > 0)) ball.Fail("speed", "must be greater than 0");
    for (const ContentReader& s : root.Array("skins")) c.skins.push_back(ParseSkin(s));
    if (c.skins.empty()) root.Fail("skins", "needs at least one skin");
    for (const ContentReader& s : root.Array("sounds"))
        c.sounds.emplace_back(s.String("key"), s.String("file"));
    ContentReader loc = root.Child("localization");
    c.language = loc.String("language", "auto");
    if (c.language != "auto" && c.language != "russian" && c.language != "english") {
        loc.Fail("language", "must be auto, russian or english");
    }
    for (const ContentReader& e : loc.Array("entries"))
        c.texts.push_back({e.String("key"), e.String("rus"), e.String("eng")});
    c.settings = root.Child("settings").Node();
    c.ads = root.Child("ads").Node();
    c.save = root.Has("save") ? root.Child("save").Node() : nlohmann::json::object();
    c.privacyPolicyUrl = root.String("privacyPolicyUrl");
    c.ui = ParseObject(root.Child("ui"), c.layers);
    // Read every field of the loosely typed sections now, so a bad value fails at start-up.
    ContentReader settings(c.settings, file.string(), "settings");
    settings.Color("onColor");
    settings.Color("offColor");
    for (const char* k : {"pushEnabled", "moreGamesEnabled", "limitFrameRate"})
        settings.Bool(k, true);
    for (const char* k : {"facebookUrl", "twitterUrl", "moreGamesUrl", "privacyUrl"})
        settings.String(k, "");
    ContentReader ads(c.ads, file.string(), "ads");
    for (const char* k : {"appId", "adUnitIdInterstitial", "adUnitIdRewarded", "adUnitIdBanner"})
        ads.String(k);
    for (const char* k : {"showBanner", "showRequestPanel", "showRewardPanel"}) ads.Bool(k, false);
    if (ads.Int("interstitialInterval", 120) < 0)
        ads.Fail("interstitialInterval", "must not be negative");
    ContentReader save(c.save, file.string(), "save");
    save.Bool("savingDisabled", false);
    save.String("keyPrefix", "");
    return c;
}

BuiltScene BuildScene(engine::Scene& scene, const Content& content) {
    BuiltScene built;
    std::string file = (content.assetDir / "scene.json").string();

    engine::GameObject* camera = scene.CreateObject(content.camera.name);
    camera->GetTransform().localPosition = content.camera.position;
    camera->GetTransform().localRotation = engine::Quaternion::Euler(
        content.camera.rotation.x, content.camera.rotation.y, content.camera.rotation.z);
    camera->AddComponent<engine::Camera>();

    ContentReader save(content.save, file, "save");
    auto* store = scene.CreateObject("SaveManager")->AddComponent<game::SaveManager>();
    store->savingDisabled = save.Bool("savingDisabled", false);
    store->keyPrefix = save.String("keyPrefix", "");

    auto* texts = scene.CreateObject("LocalizationBase")->AddComponent<game::LocalizationBase>();
    for (const auto& [key, rus, eng] : content.texts) texts->entries.push_back({key, rus, eng});
    auto* language =
        scene.CreateObject("LocalizationManager")->AddComponent<game::LocalizationManager>();
    language->language = content.language == "russian"   ? game::LanguageMode::Russian
                         : content.language == "english" ? game::LanguageMode::English
                                                         : game::LanguageMode::Auto;

    auto* sounds = scene.CreateObject("SoundManager")->AddComponent<game::SoundManager>();
    for (const auto& [key, path] : content.sounds)
        sounds->sounds.push_back({key, LoadClip(content, key, path)});

    int wallLayer = content.layers.at("wall");
    int cellLayer = content.layers.at("cell");
    engine::Template impact = MakeTemplate(content.templates.at("impact"));
    auto* board = scene.CreateObject("Board")->AddComponent<game::CreateMap>();
    board->wallTemplate = MakeTemplate(content.templates.at("wall"));
    board->cellTemplate = MakeTemplate(content.templates.at("cell"), [](engine::GameObject& root) {
        root.AddComponent<game::Cell>();
    });
    board->baseTemplate = MakeTemplate(content.templates.at("base"));
    std::vector<game::Skin> skins = content.skins;
    float speed = content.ballSpeed;
    board->ballTemplate = MakeTemplate(content.templates.at("ball"), [=](engine::GameObject& root) {
        auto* painting = root.AddComponent<game::Painting>();
        painting->paintLayers = engine::LayerBit(cellLayer);
        painting->skins = skins;
        auto* move = root.AddComponent<game::PlayerMove>();
        move->speed = speed;
        move->wallMask = engine::LayerBit(wallLayer);
        move->impactEffect = impact;
        if (engine::Transform* view = root.GetTransform().Find("ViewAnimation")) {
            move->animator = view->GetGameObject().GetComponent<engine::Animator>();
        }
    });

    auto* winner = scene.CreateObject("WinController")->AddComponent<game::WinController>();
    winner->confettiEffect = MakeTemplate(content.templates.at("confetti"));
    engine::GameObject* anchor = scene.CreateObject("ConfettiAnchor");
    anchor->GetTransform().localPosition = content.confettiAnchor;
    winner->confettiAnchor = anchor;

    engine::GameObject* canvas = scene.CreateObject(content.ui.name);
    canvas->AddComponent<engine::Canvas>();
    BuildInto(*canvas, content.ui, &built);
    canvas->AddComponent<game::KeyboardInput>();

    auto* ui = scene.CreateObject("UIController")->AddComponent<game::UIController>();
    ui->nextButton = RoleComponent<engine::Button>(built, "nextButton");
    ui->levelLabel = RoleComponent<engine::Label>(built, "levelLabel");
    ui->winPanel = built.Role("winPanel");
    ui->winPanelFirstGroup = built.Role("winPanelFirstGroup");
    ui->winPanelSecondGroup = built.Role("winPanelSecondGroup");
    ui->skipButton = RoleComponent<engine::Button>(built, "skipButton");
    ui->playPanel = built.Role("playPanel");
    ui->settingsButton = RoleComponent<engine::Button>(built, "settingsButton");
    ui->closeSettingsButton = RoleComponent<engine::Button>(built, "closeSettingsButton");
    ui->settingsPanel = built.Role("settingsPanel");
    ui->winText = built.Role("winText");
    ui->transitionAnimator = RoleComponent<engine::Animator>(built, "transition");

    ContentReader settings(content.settings, file, "settings");
    auto* gs = scene.CreateObject("GameSettings")->AddComponent<game::GameSettings>();
    gs->onColor = settings.Color("onColor");
    gs->offColor = settings.Color("offColor");
    gs->soundButton = RoleComponent<engine::Button>(built, "soundButton");
    gs->musicButton = RoleComponent<engine::Button>(built, "musicButton");
    gs->pushEnabled = settings.Bool("pushEnabled", false);
    gs->pushButton = RoleComponent<engine::Button>(built, "pushButton");
    gs->facebookButton = RoleComponent<engine::Button>(built, "facebookButton");
    gs->facebookUrl = settings.String("facebookUrl", gs->facebookUrl);
    gs->twitterButton = RoleComponent<engine::Button>(built, "twitterButton");
    gs->twitterUrl = settings.String("twitterUrl", gs->twitterUrl);
    gs->moreGamesEnabled = settings.Bool("moreGamesEnabled", true);
    gs->moreGamesButton = RoleComponent<engine::Button>(built, "moreGamesButton");
    gs->moreGamesUrl = settings.String("moreGamesUrl", "");
    gs->privacyButton = RoleComponent<engine::Button>(built, "privacyButton");
    gs->privacyUrl = settings.String("privacyUrl", "");
    gs->limitFrameRate = settings.Bool("limitFrameRate", true);

    if (engine::GameObject* consent = built.Role("consent")) {
        auto* privacy = consent->AddComponent<game::PrivacyPolicyOnStart>();
        privacy->privacyPolicyUrl = content.privacyPolicyUrl;
        privacy->consentPanel = built.Role("consentPanel");
        privacy->policyButton = RoleComponent<engine::Button>(built, "policyButton");
        privacy->acceptButton = RoleComponent<engine::Button>(built, "acceptButton");
        privacy->exitButton = RoleComponent<engine::Button>(built, "exitButton");
    }

    ContentReader ads(content.ads, file, "ads");
    auto* wrapper = scene.CreateObject("AdmobBackground")->AddComponent<game::AdmobBackground>();
    wrapper->appId = ads.String("appId");
    wrapper->adUnitIdInterstitial = ads.String("adUnitIdInterstitial");
    wrapper->adUnitIdRewarded = ads.String("adUnitIdRewarded");
    wrapper->adUnitIdBanner = ads.String("adUnitIdBanner");
    wrapper->showBanner = ads.Bool("showBanner", true);
    auto* pacing = scene.CreateObject("AdsManager")->AddComponent<game::AdsManager>();
    pacing->interstitialInterval = ads.Int("interstitialInterval", 120);
    pacing->showRequestPanel = ads.Bool("showRequestPanel", false);
    pacing->requestPanel = RoleComponent<engine::Animator>(built, "requestPanel");
    pacing->showRewardPanel = ads.Bool("showRewardPanel", false);
    pacing->rewardPanel = RoleComponent<engine::Animator>(built, "rewardPanel");

    scene.CreateObject("AnalyticsBackground")->AddComponent<game::AnalyticsBackground>();
    scene.CreateObject("PushNotifacation")->AddComponent<game::PushNotifacation>();
    scene.CreateObject("LevelController")->AddComponent<game::LevelController>();
    return built;
}

}  // namespace app
