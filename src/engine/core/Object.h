#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

// Identity of a live engine object: a slot in the object table plus a serial number that is never
// reused in the process, so a handle to a destroyed object can never resolve to a newer one.
struct ObjectId {
    std::uint32_t slot = 0;
    std::uint64_t serial = 0;

    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Base of everything a Ref can point to (game objects and components). Registers itself in the
// object table for its whole lifetime.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

// The process-wide table of live objects.
class ObjectTable {
public:
    // The live object with this id, or nullptr once it has been destroyed.
    static Object* Resolve(ObjectId id);
    // Number of live objects, for leak and soak checks.
    static std::size_t LiveCount();
};

// A weak handle: reads as empty once its object is destroyed. Keep these, never raw pointers,
// across frames and co_await points.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(T* object) : id_(object ? object->Id() : ObjectId{}) {}  // NOLINT: implicit by design
    template <typename U> Ref(const Ref<U>& other) : id_(other.Id()) {
        static_assert(std::is_base_of_v<T, U>);
    }

    // The object, or nullptr when it is gone (or the handle was empty).
    T* Get() const { return static_cast<T*>(ObjectTable::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

}  // namespace engine
