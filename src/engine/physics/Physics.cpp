#include "engine/physics/Physics.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

std::vector<BoxCollider*>& ActiveColliders() {
    static std::vector<BoxCollider*> colliders;
    return colliders;
}

// Whether the ray within maxDistance passes through the sphere around the box's corners. Most
// boxes of a board are nowhere near a given ray, and this spares them the rotation the slab test
// needs. It errs towards yes, so it never drops a box the slab test would hit.
bool NearRay(Vector3 centre, Vector3 half, Vector3 origin, Vector3 unitDirection,
             float maxDistance) {
    const float radius = half.Magnitude() * 1.001f + 1e-4f;
    const Vector3 toCentre = centre - origin;
    const float along = Vector3::Dot(toCentre, unitDirection);
    if (along < -radius || along - radius > maxDistance) return false;
    return toCentre.SqrMagnitude() - along * along <= radius * radius;
}

// Slab test in the box's own frame; returns the entry distance along the unit ray, if any.
std::optional<float> IntersectBox(const BoxCollider& box, Vector3 origin, Vector3 unitDirection,
                                  float maxDistance) {
    const Transform& t = box.GetTransform();
    Vector3 scale = t.LossyScale();
    Vector3 half = box.size.Scaled(scale) * 0.5f;
    Vector3 c = t.TransformPoint(box.center);
    if (!NearRay(c, half, origin, unitDirection, maxDistance)) return std::nullopt;
    Quaternion inverse = t.Rotation().Inverse();
    Vector3 o = inverse * (origin - c);
    Vector3 d = inverse * unitDirection;
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    const float hs[3] = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(ds[axis]) < 1e-9f) {
            if (os[axis] < -hs[axis] || os[axis] > hs[axis]) return std::nullopt;
            continue;
        }
        float t1 = (-hs[axis] - os[axis]) / ds[axis];
        float t2 = (hs[axis] - os[axis]) / ds[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return std::nullopt;
    }
    if (tMin < 0) return std::nullopt;  // behind the origin, or the origin is inside
    return tMin;
}

}  // namespace

void BoxCollider::OnEnable() { ActiveColliders().push_back(this); }

void BoxCollider::OnDisable() {
    // Newest first: a board's pieces go in reverse order of their making.
    auto& all = ActiveColliders();
    auto it = std::find(all.rbegin(), all.rend(), this);
    if (it != all.rend()) all.erase(std::next(it).base());
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           LayerMask mask) {
    float length = direction.Magnitude();
    if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
    Vector3 unit = direction * (1.0f / length);
    std::optional<RaycastHit> best;
    for (BoxCollider* box : ActiveColliders()) {
        // The layer first: most boxes are on layers the ray ignores, and it is the cheaper test.
        GameObject& object = box->GetGameObject();
        if (!(LayerBit(object.layer) & mask)) continue;
        // Clearing `enabled` runs no hook, so the registry alone cannot tell.
        if (!box->IsActiveAndEnabled()) continue;
        std::optional<float> distance = IntersectBox(*box, origin, unit, maxDistance);
        if (!distance || *distance > maxDistance) continue;
        if (best && best->distance <= *distance) continue;
        best = RaycastHit{origin + unit * *distance, *distance, Ref<BoxCollider>(box),
                          Ref<GameObject>(&object)};
    }
    return best;
}

}  // namespace engine
