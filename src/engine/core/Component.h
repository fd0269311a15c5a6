#pragma once

#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

// Base of every component. The hooks run on the main thread as the scene's lifecycle says:
// Awake once, when the object is first active; OnEnable/OnDisable as it becomes active or not;
// Start once, before the first Update; OnDestroy when it goes.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;

    // A disabled component keeps its object but gets no Update and counts as not active.
    bool enabled = true;
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Runs the first step of the routine at once; it then belongs to this component.
    RoutineId StartRoutine(Routine routine) { return routines_.Start(std::move(routine)); }
    void StopRoutine(RoutineId id) { routines_.Stop(id); }
    void StopAllRoutines() { routines_.StopAll(); }
    bool IsRoutineRunning(RoutineId id) const { return routines_.IsRunning(id); }
    std::size_t RunningRoutineCount() const { return routines_.RunningCount(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base one only notes that this class does not update, so later frames skip it.
    virtual void Update() { updates_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool updates_ = true;  // until the base Update runs
    RoutineRunner routines_;
};

// dynamic_cast<T*>(component), done as one comparison of types where T is final: no class
// derives from it, so only an exact match casts. A scene search makes thousands of these.
template <typename T> T* ComponentAs(Component* component) {
    if constexpr (std::is_final_v<T>) {
        return typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}

}  // namespace engine
