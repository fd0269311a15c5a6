/*
 * Converts the JSON of one object tree into an ObjectDesc with its parts and children. LoadObject
 * creates a TreeLoader, whose Load reads one object, calls a loading function for each part
 * present and recurses into the children. Most of those functions start from a default-constructed
 * engine config and pass its own values as fallbacks, so an absent optional field keeps the
 * engine's default. Nothing is created in a scene here, and one bad field ends the whole load with
 * an exception.
 */
#include "app/ObjectLoader.h"

namespace app {
namespace {

constexpr double kMaxSeconds = 3600;

// A key is [time, a] or [time, x, y, z]: [0.5, 1.2] gives time 0.5 and x 1.2, with y and z left at
// their defaults.
engine::AnimationTrack LoadTrack(const ContentReader& t) {
    engine::AnimationTrack track;
    using engine::AnimatedProperty;
    track.property =
        t.Choice<AnimatedProperty>("property", {{"scale", AnimatedProperty::LocalScale},
                                                {"offset", AnimatedProperty::LocalOffset},
                                                {"labelAlpha", AnimatedProperty::LabelAlpha},
                                                {"groupAlpha", AnimatedProperty::GroupAlpha}});
    // Has goes first because operator[] on a const JSON object must not be given a missing key.
    const nlohmann::json* keys = t.Has("keys") ? &t.Node()["keys"] : nullptr;
    if (!keys || !keys->is_array() || keys->empty())
        t.Fail("keys", "must be a list of [time, value...]");
    float last = 0;
    for (const auto& k : *keys) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            t.Fail("keys", "each key must be [time, a] or [time, x, y, z]");
        engine::AnimationKey key{t.Number("keys", k[0], {0, kMaxSeconds}), {}};
        const Range value = Range::Within(kMaxWorldUnits);
        key.value.x = t.Number("keys", k[1], value);
        if (k.size() == 4)
            key.value = {key.value.x, t.Number("keys", k[2], value), t.Number("keys", k[3], value)};
        // Equal times pass, so two keys at 0.5 may follow each other, but 0.5 and then 0.4 is
        // refused.
        if (key.time < last) t.Fail("keys", "times must not go backwards");
        last = key.time;
        track.keys.push_back(key);
    }
    return track;
}

// A clip without tracks is accepted, since Array gives an empty list for an absent field; duration
// is required.
engine::AnimationClip LoadClip(const ContentReader& r) {
    engine::AnimationClip clip;
    clip.duration = r.Float("duration", {0, kMaxSeconds});
    clip.deactivateAtEnd = r.Bool("hideAtEnd", false);
    for (const ContentReader& t : r.Array("tracks")) clip.tracks.push_back(LoadTrack(t));
    return clip;
}

engine::MeshRendererConfig LoadMeshRenderer(const ContentReader& m) {
    engine::MeshRendererConfig c;
    using engine::Mesh;
    c.mesh = m.Choice<Mesh>("kind", {{"cube", Mesh::Cube},
                                     {"tile", Mesh::Tile},
                                     {"sphere", Mesh::Sphere},
                                     {"pillar", Mesh::Pillar}});
    c.material.color = m.Color("color", c.material.color);
    c.material.texture = m.String("texture", c.material.texture);
    c.bevel = m.Bool("bevel", c.bevel);
    c.castsShadow = m.Bool("shadow", c.castsShadow);
    // A fog colour gives the mesh fog.
    c.fog = m.Has("fog");
    // The value must be a colour, so "fog": false is an error; leaving the field out is what keeps
    // fog off.
    if (c.fog) c.material.fogColor = m.Color("fog");
    return c;
}

engine::BoxColliderConfig LoadCollider(const ContentReader& r) {
    engine::BoxColliderConfig c;
    c.center = r.Vec3("center", c.center, Range::Within(kMaxWorldUnits));
    // A box without extent on any axis is never hit: a wall the ball rolls through.
    c.size = r.Vec3("size", c.size, Range::Positive(kMaxWorldUnits));
    return c;
}

// lifetime and size must be above 0, while count and speed may be 0.
engine::ParticleSystemConfig LoadParticles(const ContentReader& p) {
    engine::ParticleSystemConfig c;
    c.startColor = p.Color("color", c.startColor);
    c.count = p.Int("count", c.count, 0, 2000);
    c.lifetime = p.Float("lifetime", c.lifetime, Range::Positive(kMaxSeconds));
    c.speed = p.Float("speed", c.speed, {0, kMaxWorldUnits});
    c.size = p.Float("size", c.size, Range::Positive(kMaxWorldUnits));
    c.gravity = p.Float("gravity", c.gravity, Range::Within(kMaxWorldUnits));
    c.spread = p.Float("spread", c.spread, {0, 1});
    // Int works in int, so seeds stop at INT32_MAX although the result is stored as unsigned.
    c.seed = static_cast<std::uint32_t>(p.Int("seed", static_cast<int>(c.seed), 0, INT32_MAX));
    return c;
}

engine::RectTransformConfig LoadRect(const ContentReader& r) {
    engine::RectTransformConfig c;
    const Range anchor = Range::Within(kMaxWorldUnits);
    const Range offset = Range::Within(kMaxCanvasUnits);
    c.anchorMin = r.Vec2("anchorMin", c.anchorMin, anchor);
    c.anchorMax = r.Vec2("anchorMax", c.anchorMax, anchor);
    c.offsetMin = r.Vec2("offsetMin", c.offsetMin, offset);
    c.offsetMax = r.Vec2("offsetMax", c.offsetMax, offset);
    return c;
}

engine::ImageConfig LoadImage(const ContentReader& i) {
    engine::ImageConfig c;
    c.color = i.Color("color", c.color);
    c.sprite = i.String("sprite", c.sprite);
    c.cornerRadius = i.Float("radius", c.cornerRadius, {0, kMaxCanvasUnits});
    c.outline = i.Float("outline", c.outline, {0, kMaxCanvasUnits});
    c.raycastTarget = i.Bool("raycast", c.raycastTarget);
    return c;
}

engine::LabelConfig LoadLabel(const ContentReader& l) {
    engine::LabelConfig c;
    c.text = l.String("text", c.text);
    c.color = l.Color("color", c.color);
    c.fontSize = l.Float("size", c.fontSize, Range::Positive(kMaxCanvasUnits));
    using engine::TextAlign;
    c.align = l.Choice(
        "align",
        {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}},
        c.align);
    c.bold = l.Bool("bold", c.bold);
    return c;
}

// Holds what the recursion shares: the layer table, borrowed from the caller, and a running count
// of objects.
class TreeLoader {
public:
    explicit TreeLoader(const std::map<std::string, int>& layers) : layers_(layers) {}

    ObjectDesc Load(const ContentReader& r) {
        // The count covers the whole tree, not one level: object number kMaxObjectsPerTree still
        // loads and the next one fails.
        if (++objects_ > kMaxObjectsPerTree)
            r.Fail("",
                   "the tree holds more than " + std::to_string(kMaxObjectsPerTree) + " objects");
        ObjectDesc d;
        d.field = r.PathOf("");
        d.name = r.String("name");
        d.active = r.Bool("active", d.active);
        if (r.Has("layer")) d.layer = Layer(r);
        d.position = r.Vec3("position", d.position, Range::Within(kMaxWorldUnits));
        d.rotation = r.Vec3("rotation", d.rotation, Range::Within(kMaxWorldUnits));
        d.scale = r.Vec3("scale", d.scale, Range::Positive(kMaxWorldUnits));
        d.role = r.String("role", d.role);
        d.swipeArea = r.Bool("swipeArea", d.swipeArea);
        d.button = r.Bool("button", d.button);
        // Parts are read only when their field exists; a field present as null counts as existing
        // and fails in Child.
        if (r.Has("mesh")) d.mesh = LoadMeshRenderer(r.Child("mesh"));
        if (r.Has("collider")) d.collider = LoadCollider(r.Child("collider"));
        if (r.Has("particles")) d.particles = LoadParticles(r.Child("particles"));
        // Each key of animations names a trigger and becomes the key of its clip. Without the
        // field, Keys is empty and the loop does nothing.
        for (const std::string& trigger : r.Keys("animations"))
            d.clips[trigger] = LoadClip(r.Child("animations").Child(trigger));
        if (r.Has("rect")) d.rect = LoadRect(r.Child("rect"));
        if (r.Has("image")) d.image = LoadImage(r.Child("image"));
        if (r.Has("label")) {
            ContentReader l = r.Child("label");
            d.label = LoadLabel(l);
            // Either field is enough to make the pair, rus first; the one left out becomes an
            // empty string.
            if (l.Has("rus") || l.Has("eng"))
                d.localized = std::make_pair(l.String("rus", ""), l.String("eng", ""));
        }
        if (r.Has("group")) d.groupAlpha = r.Float("group", {0, 1});
        if (r.Has("row")) d.rowSpacing = r.Float("row", {0, kMaxCanvasUnits});
        // An object's own fields are checked before its children, whose readers carry paths such
        // as "children[0].children[2]".
        for (const ContentReader& c : r.Array("children")) d.children.push_back(Load(c));
        return d;
    }

private:
    // Turns the layer name into its number; an unknown name is an error, not a default layer.
    int Layer(const ContentReader& r) const {
        std::string layer = r.String("layer");
        auto it = layers_.find(layer);
        if (it == layers_.end())
            r.Fail("layer", "names no layer of the 'layers' table: \"" + layer + "\"");
        return it->second;
    }

    const std::map<std::string, int>& layers_;
    int objects_ = 0;
};

}  // namespace

// A fresh TreeLoader for each call restarts the object count, so the limit applies to each tree
// separately.
ObjectDesc LoadObject(const ContentReader& r, const std::map<std::string, int>& layers) {
    return TreeLoader(layers).Load(r);
}

}  // namespace app
