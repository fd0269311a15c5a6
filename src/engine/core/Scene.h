#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

namespace engine {

// Owns every game object, runs their lifecycle and routines, and holds the frame clock.
// One scene is current at a time; static accessors (Time, Singleton) read the current one.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& Current();
    void MakeCurrent();

    Clock& GetClock() { return clock_; }

    // A new empty object (active, at the parent's origin). Its components' hooks run as they are
    // added, unless a construction batch is open.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Builds the template's hierarchy under parent at a world position and rotation, then runs
    // Awake and OnEnable of every active component inside this call.
    GameObject* Instantiate(const Template& from, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // Destroys the object and its children at the end of the current frame.
    void Destroy(GameObject* object);
    // Destroys the object once this many seconds of game time have passed.
    void Destroy(GameObject* object, float seconds);
    // Destroys the object and its children now (deferred to the end of the frame when one of
    // their routines is running at this moment).
    void DestroyImmediate(GameObject* object);

    // The first component of type T on an object active in the hierarchy, in creation order.
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : objects_) {
            if (!object || object->destroying_) continue;
            if (!includeInactive && !object->ActiveInHierarchy()) continue;
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> result;
        for (const auto& object : objects_) {
            if (!object || object->destroying_) continue;
            if (!includeInactive && !object->ActiveInHierarchy()) continue;
            for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
                if (auto* c = ComponentAs<T>(object->GetComponentAt(i))) result.push_back(c);
            }
        }
        return result;
    }
    // FindObjectsOfType<T>(), searched again only once the scene has changed since the last
    // search for T: for lookups made every frame or every pointer event. The list holds until the
    // next change or the next call.
    template <typename T> const std::vector<T*>& CachedObjectsOfType() {
        std::unique_ptr<FoundBase>& slot = found_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Found<T>>();
        auto& found = static_cast<Found<T>&>(*slot);
        if (found.version != version_) {
            found.objects = FindObjectsOfType<T>();
            found.version = version_;
        }
        return found.objects;
    }
    // The first root object with this name, or nullptr.
    GameObject* FindRoot(std::string_view name) const;
    // Live objects of this scene, and every live object in creation order.
    std::size_t ObjectCount() const;
    std::vector<GameObject*> Objects() const;

    // While a batch is open, adding components runs no hooks; closing the outermost batch runs
    // Awake then OnEnable of each component added meanwhile, in the order they were added.
    void BeginBatch();
    void EndBatch();

    // Destroys every root object not kept across loads, then builds the scene in one batch.
    void Load(const std::function<void(Scene&)>& build);
    void Unload();

    // Frame phases, called by the engine loop in this order.
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void FlushDestroyed();
    // Tells every active component that the application was paused or resumed.
    void SetPaused(bool paused);

    void Register(RoutineRunner* runner);
    void Unregister(RoutineRunner* runner);

private:
    friend class GameObject;
    void ComponentAdded(Component* component);
    void ActivationChanged(GameObject& root, bool wasActive);
    void Activate(Component& component);
    void Deactivate(Component& component);
    void Compact();
    bool SubtreeBusy(GameObject& object) const;
    // Keeps the update list in step: the object's component at index joins it (unless it is
    // known to have no Update), or all of the object's components leave it.
    void StartUpdating(GameObject& object, std::size_t index);
    void StopUpdating(GameObject& object);

    // What a search depends on changed: an object was created, began its destruction, gained a
    // component, or became active or inactive in the hierarchy.
    void Changed() { ++version_; }

    struct FoundBase {
        virtual ~FoundBase() = default;
        std::uint64_t version = 0;
    };
    template <typename T> struct Found final : FoundBase { std::vector<T*> objects; };

    // A component that may have an Update of its own, on an object active in the hierarchy and
    // not being destroyed; ordered as a walk of the objects in creation order, then of their
    // components, would meet it. A component that leaves while the list is walked leaves its
    // place empty (nullptr) until the walk ends.
    struct Updater {
        std::uint64_t object;
        std::size_t index;
        Component* component;
    };
    std::vector<Updater>::iterator UpdaterPlace(std::uint64_t object, std::size_t index);

    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };

    Clock clock_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    bool needsCompact_ = false;
    bool updating_ = false;  // RunUpdates walks updaters_ by index
    std::uint64_t nextSerial_ = 0;
    std::vector<Updater> updaters_;
    bool updaterGaps_ = false;
    // Counts insertions into updaters_, which move the places after them.
    std::uint64_t updaterShifts_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> batchAdded_;
    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<RoutineRunner*> runners_;
    std::uint64_t version_ = 1;
    std::map<std::type_index, std::unique_ptr<FoundBase>> found_;
};

}  // namespace engine
