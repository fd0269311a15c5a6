#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// One bit per layer: bit n set means layer n is included.
using LayerMask = std::uint32_t;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

class GameObject;

// What content sets on a box collider.
struct BoxColliderConfig {
    Vector3 center;
    Vector3 size = Vector3::One();
};

// An oriented box on its object's layer; takes part in ray casts while active and enabled.
class BoxCollider final : public Component, public BoxColliderConfig {
public:
    void OnEnable() override;
    void OnDisable() override;
};

struct RaycastHit {
    Vector3 point;
    float distance = 0;
    Ref<BoxCollider> collider;
    Ref<GameObject> gameObject;
};

struct Physics {
    // The nearest box hit by the ray within maxDistance on a layer in mask. Boxes that contain the
    // origin are not hit. direction need not be normalised.
    static std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                             LayerMask mask);
};

}  // namespace engine
