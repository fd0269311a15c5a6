/*
 * Turns the text of a scene file into one checked Content, or throws a ContentError that names the
 * file and, where it can, the field. ParseJson limits the nesting before the parser runs, and
 * LoadChecked then fills the sections through ContentReader. Layers come first because reading an
 * object needs them, roles are checked once the interface tree exists, and sounds are loaded at
 * the end. Both ways in meet in LoadContentText: LoadContent only adds the reading of scene.json
 * from the asset folder.
 */
#include "app/ContentLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/ContentReader.h"
#include "app/ObjectLoader.h"
#include "app/Roles.h"
#include "engine/audio/Audio.h"

namespace app {
namespace {

// CheckCount applies this to the skins, the sounds and the localization entries: 1000 entries
// pass, 1001 do not.
constexpr int kMaxListItems = 1000;

// How deeply objects and lists nest, read from the text alone so that nothing deeper than the
// limit reaches the parser.
int NestingDepth(std::string_view text) {
    // For {"a":[{}]} the depth goes 1, 2, 3 and back to 0, and the result is 3.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string.
            // Brackets inside strings are text and must not count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            // Stray closers can take this below zero and hide some of the depth after them, but
            // the parser stops with an error at the first one and never gets to what follows.
            --depth;
        }
    }
    return deepest;
}

// The dotted key being read where the syntax or a number went wrong. Only called for text that
// failed to parse: the callback parser it needs is quadratic in the length of a list.
std::string KeyNearError(std::string_view text) {
    std::vector<std::string> keys;
    auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key) {
            // Drops the keys of objects already left. In {"ads":{"appId": the key "ads" comes at
            // depth 1 and is kept alone; "appId" comes at depth 2, keeps one key before it and
            // gives ads.appId. A later key at depth 1 clears both.
            keys.resize(static_cast<std::size_t>(depth > 0 ? depth - 1 : 0));
            keys.push_back(parsed.get<std::string>());
        }
        // True keeps the value, so the parser goes on and reports the keys that follow.
        return true;
    };
    // The keys seen up to the fault are what is wanted, not the result.
    [[maybe_unused]] const nlohmann::json partial =
        nlohmann::json::parse(text, watch, /*allow_exceptions=*/false);
    std::string near;
    for (const std::string& k : keys) near += (near.empty() ? "" : ".") + k;
    return near;
}

nlohmann::json ParseJson(std::string_view text, const std::string& file) {
    if (NestingDepth(text) > kMaxContentNesting) {
        throw ContentError(file + ": nests objects and lists deeper than " +
                           std::to_string(kMaxContentNesting) + " levels");
    }
    // The base exception type is caught because not every fault is a parse_error: a number too
    // large for a double, such as 1e999, raises out_of_range.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        const std::string near = KeyNearError(text);
        throw ContentError(file + ": not valid JSON" +
                           (near.empty() ? "" : " near field '" + near + "'") + ": " + e.what());
    }
}

void CheckCount(const ContentReader& r, const std::string& key, std::size_t count) {
    if (count > static_cast<std::size_t>(kMaxListItems))
        r.Fail(key, "holds more than " + std::to_string(kMaxListItems) + " entries");
}

std::map<std::string, int> LoadLayers(const ContentReader& root) {
    std::map<std::string, int> layers;
    // Further names are allowed, each with a number from 0 to 31; only the three checked below
    // have to be present.
    for (const std::string& k : root.Keys("layers"))
        layers[k] = root.Child("layers").Int(k, -1, 0, 31);
    for (const char* needed : {"wall", "cell", "base"}) {
        if (!layers.count(needed))
            root.Fail("layers", std::string("needs the layer \"") + needed + "\"");
    }
    return layers;
}

Templates LoadTemplates(const ContentReader& t, const std::map<std::string, int>& layers) {
    // The values are matched to the fields of Templates by position, so the two orders must agree.
    // Braced initialisers run left to right, so the first faulty template in this order is the one
    // reported.
    Templates c{LoadObject(t.Child("wall"), layers),   LoadObject(t.Child("cell"), layers),
                LoadObject(t.Child("base"), layers),   LoadObject(t.Child("ball"), layers),
                LoadObject(t.Child("impact"), layers), LoadObject(t.Child("confetti"), layers)};
    // The ball stops at walls and paints cells by ray casts: both need a box to be hit.
    if (!c.wall.collider)
        t.Child("wall").Fail("collider", "is missing: the ball would roll through walls");
    if (!c.cell.collider)
        t.Child("cell").Fail("collider", "is missing: cells could not be painted");
    return c;
}

std::vector<game::Skin> LoadSkins(const ContentReader& root) {
    std::vector<game::Skin> skins;
    std::vector<ContentReader> items = root.Array("skins");
    CheckCount(root, "skins", items.size());
    // Filled by position: the order here must follow the fields of game::Skin, and swapping two of
    // the colours would still compile.
    for (const ContentReader& r : items)
        skins.push_back({r.String("texture"), r.Color("background"), r.Color("wall"),
                         r.Color("cell0"), r.Color("cell1"), r.Color("track0"), r.Color("track1")});
    if (skins.empty()) root.Fail("skins", "needs at least one skin");
    return skins;
}

std::vector<game::SoundManager::Atributes> LoadSounds(const ContentReader& root,
                                                      const std::filesystem::path& assetDir) {
    std::vector<game::SoundManager::Atributes> sounds;
    std::vector<ContentReader> items = root.Array("sounds");
    CheckCount(root, "sounds", items.size());
    for (const ContentReader& s : items) {
        std::string key = s.String("key");
        std::string error;
        auto clip =
            engine::AudioClip::FromFile(key, (assetDir / s.String("file")).string(), &error);
        // The loader's reason is reported against this entry's "file" field. One unusable sound
        // rejects the whole content, so no entry is stored with a null clip.
        if (!clip) s.Fail("file", error);
        sounds.push_back({key, std::move(clip)});
    }
    return sounds;
}

game::GameSettingsConfig LoadSettings(const ContentReader& s) {
    // The struct's own values serve as the fallbacks below, so a default is changed on
    // GameSettingsConfig and not here.
    game::GameSettingsConfig c;
    c.onColor = s.Color("onColor", c.onColor);
    c.offColor = s.Color("offColor", c.offColor);
    c.pushEnabled = s.Bool("pushEnabled", c.pushEnabled);
    c.facebookUrl = s.String("facebookUrl", c.facebookUrl);
    c.twitterUrl = s.String("twitterUrl", c.twitterUrl);
    c.moreGamesEnabled = s.Bool("moreGamesEnabled", c.moreGamesEnabled);
    c.moreGamesUrl = s.String("moreGamesUrl", c.moreGamesUrl);
    c.privacyUrl = s.String("privacyUrl", c.privacyUrl);
    c.limitFrameRate = s.Bool("limitFrameRate", c.limitFrameRate);
    return c;
}

game::AdmobBackgroundConfig LoadAdIds(const ContentReader& a) {
    game::AdmobBackgroundConfig c;
    // The four ids are read without a fallback, unlike showBanner.
    c.appId = a.String("appId");
    c.adUnitIdInterstitial = a.String("adUnitIdInterstitial");
    c.adUnitIdRewarded = a.String("adUnitIdRewarded");
    c.adUnitIdBanner = a.String("adUnitIdBanner");
    c.showBanner = a.Bool("showBanner", c.showBanner);
    return c;
}

game::AdsManagerConfig LoadAdPacing(const ContentReader& a) {
    game::AdsManagerConfig c;
    // Read from the same "ads" object as the ids in LoadAdIds, so the two must not use one key for
    // different things.
    c.interstitialInterval = a.Int("interstitialInterval", c.interstitialInterval, 0, 86400);
    c.showRequestPanel = a.Bool("showRequestPanel", c.showRequestPanel);
    c.showRewardPanel = a.Bool("showRewardPanel", c.showRewardPanel);
    return c;
}

game::SaveManagerConfig LoadSave(const ContentReader& root) {
    game::SaveManagerConfig c;
    // The whole section may be left out, which gives the defaults of SaveManagerConfig.
    if (!root.Has("save")) return c;
    ContentReader s = root.Child("save");
    c.savingDisabled = s.Bool("savingDisabled", c.savingDisabled);
    c.keyPrefix = s.String("keyPrefix", c.keyPrefix);
    return c;
}

bool Carries(const ObjectDesc& d, RoleNeeds needs) {
    // There is no default case, so compilers that check switches over enums can point here when a
    // value is added to RoleNeeds. Describe needs the same new case.
    switch (needs) {
    case RoleNeeds::Object: return true;
    case RoleNeeds::Button: return d.button;
    case RoleNeeds::Label: return d.label.has_value();
    case RoleNeeds::Animator: return !d.clips.empty();
    }
    return false;
}

const char* Describe(RoleNeeds needs) {
    // Ends the message "the role … needs …" in CollectRoles, so each text has to name what Carries
    // tests for the same value.
    switch (needs) {
    case RoleNeeds::Object: return "an object";
    case RoleNeeds::Button: return "\"button\": true";
    case RoleNeeds::Label: return "a \"label\"";
    case RoleNeeds::Animator: return "\"animations\"";
    }
    return "";
}

void CollectRoles(const ObjectDesc& d, const std::string& file,
                  std::map<std::string_view, const ObjectDesc*>& found) {
    // An object without a role is fine and is only walked through for its children.
    if (!d.role.empty()) {
        const DeclaredRole* declared = FindRole(d.role);
        std::string where = file + ": field '" + d.field + ".role': ";
        if (!declared) throw ContentError(where + "\"" + d.role + "\" is not a role the game uses");
        // The key is the name from the role table, not the text in the object. emplace leaves an
        // existing entry alone, so on a duplicate the iterator still leads to the first holder,
        // whose field the message names. The stored pointers go into the ui tree, which must not
        // change while the map is in use.
        auto [it, added] = found.emplace(declared->name, &d);
        if (!added)
            throw ContentError(where + "\"" + d.role + "\" is already the role of '" +
                               it->second->field + "'");
        if (!Carries(d, declared->needs))
            throw ContentError(file + ": field '" + d.field + "': the role \"" + d.role +
                               "\" needs " + Describe(declared->needs));
    }
    // A parent is entered before its children, so of two objects with one role the later in this
    // order is reported as the duplicate.
    for (const ObjectDesc& c : d.children) CollectRoles(c, file, found);
}

void CheckRoles(const ObjectDesc& ui, const std::string& file) {
    std::map<std::string_view, const ObjectDesc*> found;
    CollectRoles(ui, file, found);
    // The opposite direction to CollectRoles: that refuses unknown and repeated roles, this
    // refuses absent ones, and together they leave exactly one object for each declared role.
    for (const DeclaredRole& declared : kRoles) {
        if (!found.count(declared.name))
            throw ContentError(file + ": field 'ui': no object has the role \"" +
                               std::string(declared.name) + "\"");
    }
}

Content LoadChecked(const nlohmann::json& json, const std::string& file,
                    const std::filesystem::path& assetDir) {
    ContentReader root(json, file, "");
    Content c;
    c.layers = LoadLayers(root);
    c.camera = LoadObject(root.Child("camera"), c.layers);
    c.templates = LoadTemplates(root.Child("templates"), c.layers);
    c.confettiAnchor = root.Vec3("confettiAnchor", c.confettiAnchor, Range::Within(kMaxWorldUnits));
    // In cells per second: slower leaves the game looking frozen.
    if (root.Child("ball").Has("speed")) c.ballSpeed = root.Child("ball").Float("speed", {1, 1000});
    c.skins = LoadSkins(root);
    ContentReader loc = root.Child("localization");
    using game::LanguageMode;
    c.language = loc.Choice("language",
                            {{"auto", LanguageMode::Auto},
                             {"russian", LanguageMode::Russian},
                             {"english", LanguageMode::English}},
                            c.language);
    std::vector<ContentReader> entries = loc.Array("entries");
    CheckCount(loc, "entries", entries.size());
    for (const ContentReader& e : entries)
        c.texts.push_back({e.String("key"), e.String("rus"), e.String("eng")});
    c.settings = LoadSettings(root.Child("settings"));
    c.adIds = LoadAdIds(root.Child("ads"));
    c.adPacing = LoadAdPacing(root.Child("ads"));
    c.save = LoadSave(root);
    c.privacyPolicyUrl = root.String("privacyPolicyUrl");
    c.ui = LoadObject(root.Child("ui"), c.layers);
    // Needs the finished tree, since a role may sit at any depth of it.
    CheckRoles(c.ui, file);
    // Last: the files are the slowest part, and everything else is worth reporting first.
    c.sounds = LoadSounds(root, assetDir);
    return c;
}

}  // namespace

Content LoadContentText(std::string_view text, const std::string& file,
                        const std::filesystem::path& assetDir) {
    try {
        // The parsed JSON is a temporary that lives until LoadChecked returns, so the Content must
        // not refer back into it.
        return LoadChecked(ParseJson(text, file), file, assetDir);
    } catch (const ContentError&) {
        // Its message already starts with the file, so it goes on unchanged instead of being
        // prefixed a second time below.
        throw;
    } catch (const std::exception& e) {
        // Whatever else reading throws (memory, a file system error) is still this file's fault
        // as far as the player can act on it.
        throw ContentError(file + ": cannot be read: " + e.what());
    }
}

Content LoadContent(const std::filesystem::path& assetDir) {
    std::filesystem::path path = assetDir / "scene.json";
    std::string file = path.string();
    std::error_code error;
    // With an error code this call does not throw, and the code tells two failures apart: a folder
    // named scene.json sets no error and is reported as "not a regular file", while a failed
    // lookup gives the system's own message.
    if (!std::filesystem::is_regular_file(path, error))
        throw ContentError(file + ": cannot be read: " +
                           (error ? error.message() : std::string("not a regular file")));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(file + ": cannot be read: " + std::strerror(errno));
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ContentError(file + ": cannot be read: " + std::strerror(errno));
    return LoadContentText(text, file, assetDir);
}

}  // namespace app
