#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/Scene.h"

namespace engine {

// The unqualified type name of T as the compiler spells it ("Instruments" for game::Instruments).
std::string ShortTypeName(const std::type_info& type);

// Base of every manager component: T::Instance() returns the T in use, finding the first one in
// the scene or creating one on demand. The base keeps no state but the per-type cached handle.
template <typename T> class Singleton : public Component {
public:
    static T* Instance() {
        if (T* cached = cachedInstance.Get()) return cached;
        Scene& scene = Scene::Current();
        cachedInstance = scene.FindObjectOfType<T>();
        if (!cachedInstance) {
            GameObject* object = scene.CreateObject("");
            T* created = object->AddComponent<T>();
            cachedInstance = created;
            object->name = "(singleton) " + ShortTypeName(typeid(T));
        }
        return cachedInstance.Get();
    }

    // The instance if one is live or in the scene, without creating one. Callers ask every
    // frame, so the scene is searched again only once it has changed.
    static T* Existing() {
        if (T* cached = cachedInstance.Get()) return cached;
        const std::vector<T*>& found = Scene::Current().template CachedObjectsOfType<T>();
        return found.empty() ? nullptr : found.front();
    }

private:
    static inline Ref<T> cachedInstance;
};

}  // namespace engine
