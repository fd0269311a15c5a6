/*
 * Carries objects and components through their lifecycle, from creation through Awake, OnEnable,
 * Start and Update to OnDisable and OnDestroy. Each frame goes through RunStarts, RunUpdates,
 * RunRoutines and FlushDestroyed. Hooks may create, deactivate or destroy objects at nearly any
 * point, so walks go by index or over collected Refs that are checked again before use. Freed
 * objects leave null holes in objects_ until Compact closes them, and update places emptied during
 * a walk stay until it ends.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {
namespace {

Scene* currentScene = nullptr;

// Visits a parent before its children; DestroyImmediate relies on that order when it frees the
// list backwards.
template <typename F> void ForEachInSubtree(GameObject& root, F&& f) {
    f(root);
    Transform& t = root.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        ForEachInSubtree(t.GetChild(i)->GetGameObject(), f);
}

}  // namespace

Scene::Scene() {
    // The first scene becomes current by itself; a later one needs MakeCurrent while another is
    // current.
    if (!currentScene) currentScene = this;
}

Scene::~Scene() {
    // Hooks run during teardown must find this scene through Current, even if another one was
    // current.
    Scene* previous = currentScene;
    currentScene = this;
    // By index: OnDestroy hooks may still create objects.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* object = objects_[i].get();
        if (object && !object->GetTransform().Parent()) DestroyImmediate(object);
    }
    objects_.clear();
    currentScene = previous == this ? nullptr : previous;
}

Scene& Scene::Current() { return *currentScene; }
void Scene::MakeCurrent() { currentScene = this; }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    Changed();
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    raw->sceneIndex_ = objects_.size();
    // Unlike sceneIndex_, which Compact rewrites, the serial stays fixed, so the update list can
    // be sorted by it.
    raw->serial_ = nextSerial_++;
    objects_.push_back(std::move(object));
    if (parent) raw->GetTransform().SetParent(parent);
    return raw;
}

GameObject* Scene::Instantiate(const Template& from, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    // The batch holds back Awake until the hierarchy is built and placed. If an outer batch is
    // open, the hooks wait for that one to close.
    BeginBatch();
    GameObject* root = CreateObject(from.Name(), parent);
    if (from) from.BuildInto(*root);
    Transform& t = root->GetTransform();
    t.SetPosition(position);
    // Local rotation is the world rotation with the parent's taken off: under a parent turned 90
    // degrees about an axis, a wanted 120 about the same axis is stored as 30.
    t.localRotation = parent ? parent->Rotation().Inverse() * rotation : rotation;
    // Hooks run by EndBatch may destroy the new object, in which case the caller gets nullptr.
    Ref<GameObject> ref(root);
    EndBatch();
    return ref.Get();
}

void Scene::ComponentAdded(Component* component) {
    Changed();
    if (batchDepth_ > 0) {
        batchAdded_.emplace_back(component);
        return;
    }
    if (component->GetGameObject().ActiveInHierarchy()) Activate(*component);
}

void Scene::Activate(Component& component) {
    // Awake runs once per component, while OnEnable runs again after each OnDisable. The Ref tells
    // whether the component survived its own hook.
    Ref<Component> ref(&component);
    if (!component.awoken_) {
        component.awoken_ = true;
        component.Awake();
        if (!ref) return;
    }
    // Awake may have deactivated or destroyed the object.
    if (!component.enabled || component.enableCalled_ || !component.IsActiveAndEnabled()) return;
    // Set before the hook, so that an OnEnable which turns its own object off still gets the
    // matching OnDisable.
    component.enableCalled_ = true;
    component.OnEnable();
    // Turning a component off and on before RunStarts queues it twice; started_ makes the second
    // entry a no-op.
    if (ref && !component.started_) pendingStart_.push_back(ref);
}

void Scene::Deactivate(Component& component) {
    // Comes before the test because routines may have been started on a component whose OnEnable
    // never ran.
    component.StopAllRoutines();
    if (!component.enableCalled_) return;
    component.enableCalled_ = false;
    component.OnDisable();
}

void Scene::ActivationChanged(GameObject& root, bool wasActive) {
    bool nowActive = root.ActiveInHierarchy();
    if (wasActive == nowActive) return;
    // Collect first: hooks may create or destroy objects while we walk.
    std::vector<Ref<Component>> affected;
    ForEachInSubtree(root, [&](GameObject& o) {
        // A child that is itself inactive does not change state with its parent.
        if (nowActive && !o.ActiveInHierarchy()) return;
        // A self-active object below an inactive child does get through; Deactivate then skips its
        // OnDisable unless its OnEnable had run.
        if (!nowActive && !o.ActiveSelf() && &o != &root) return;
        for (std::size_t i = 0; i < o.ComponentCount(); ++i)
            affected.emplace_back(o.GetComponentAt(i));
    });
    if (batchDepth_ > 0 && nowActive) {
        // Only activation waits for the batch to close; deactivation takes effect at once.
        batchAdded_.insert(batchAdded_.end(), affected.begin(), affected.end());
        return;
    }
    for (auto& ref : affected) {
        Component* c = ref.Get();
        if (!c) continue;
        if (nowActive) {
            if (c->GetGameObject().ActiveInHierarchy()) Activate(*c);
        } else {
            Deactivate(*c);
        }
    }
}

void Scene::BeginBatch() { ++batchDepth_; }

void Scene::EndBatch() {
    if (--batchDepth_ > 0) return;
    std::vector<Ref<Component>> added;
    // Hooks below may open batches of their own, which would otherwise grow the list being walked.
    added.swap(batchAdded_);
    for (auto& ref : added) {
        Component* c = ref.Get();
        // A component may be listed twice, once when added and once when its object was activated;
        // the flags in Activate keep the hooks from running twice.
        if (c && c->GetGameObject().ActiveInHierarchy()) Activate(*c);
    }
    // Hand the storage back for the next batch; a board build opens hundreds of them.
    if (batchAdded_.empty()) {
        added.clear();
        batchAdded_.swap(added);
    }
}

void Scene::Destroy(GameObject* object) {
    // Queueing an object twice does no harm: once the first entry has freed it, the second
    // resolves to null.
    if (object) pendingDestroy_.emplace_back(object);
}

void Scene::Destroy(GameObject* object, float seconds) {
    // The deadline is in scaled time: 3 seconds asked for at time 12 fall due at 15.
    if (object) delayedDestroy_.push_back({Ref<GameObject>(object), clock_.Time() + seconds});
}

bool Scene::SubtreeBusy(GameObject& object) const {
    bool busy = false;
    ForEachInSubtree(object, [&](GameObject& o) {
        for (std::size_t i = 0; i < o.ComponentCount(); ++i)
            busy |= o.GetComponentAt(i)->routines_.Busy();
    });
    return busy;
}

void Scene::DestroyImmediate(GameObject* object) {
    // The destroying_ mark turns a repeated call from one of the hooks below into a no-op.
    if (!object || object->destroying_) return;
    if (SubtreeBusy(*object)) {
        // Destroying a routine's frame while it runs would pull the stack from under it.
        pendingDestroy_.emplace_back(object);
        return;
    }
    Changed();
    std::vector<Ref<GameObject>> subtree;
    // The whole subtree is marked and taken off the update list before any hook runs, so no hook
    // sees it half marked.
    ForEachInSubtree(*object, [&](GameObject& o) {
        o.destroying_ = true;
        StopUpdating(o);
        subtree.emplace_back(&o);
    });
    // All OnDisable hooks run before the first OnDestroy, so an OnDestroy finds the other
    // components still present but already disabled.
    for (auto& ref : subtree) {
        for (std::size_t i = 0; ref && i < ref->ComponentCount(); ++i) {
            Component* c = ref->GetComponentAt(i);
            c->StopAllRoutines();
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    for (auto& ref : subtree) {
        for (std::size_t i = 0; ref && i < ref->ComponentCount(); ++i) {
            Component* c = ref->GetComponentAt(i);
            // A component that never awoke, such as one on an object that was never active, gets
            // no OnDestroy.
            if (c->awoken_) c->OnDestroy();
        }
    }
    // The loop below only cuts links from the subtree down to its children; the link to a
    // surviving parent is handled here.
    object->GetTransform().Detach();
    // Unlink the whole subtree before freeing any of it: a parent's child list must not be walked
    // once its children are gone.
    for (auto& ref : subtree) {
        GameObject* o = ref.Get();
        if (!o) continue;
        for (std::size_t i = 0; i < o->GetTransform().ChildCount(); ++i) {
            o->GetTransform().GetChild(i)->parent_ = nullptr;
        }
        o->GetTransform().children_.clear();
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = it->Get();
        if (!o) continue;
        // Leaves a hole instead of erasing, so the indices held by other objects and by running
        // walks stay valid.
        objects_[o->sceneIndex_].reset();
        needsCompact_ = true;
    }
}

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object && !object->destroying_ && !object->GetTransform().Parent() &&
            object->name == name) {
            return object.get();
        }
    }
    return nullptr;
}

std::size_t Scene::ObjectCount() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                  [](const auto& o) { return o != nullptr; }));
}

std::vector<GameObject*> Scene::Objects() const {
    std::vector<GameObject*> result;
    for (const auto& o : objects_) {
        if (o && !o->destroying_) result.push_back(o.get());
    }
    return result;
}

void Scene::Load(const std::function<void(Scene&)>& build) {
    Unload();
    // Hooks wait until build has returned, so an Awake can find objects that were created after
    // its own.
    BeginBatch();
    build(*this);
    EndBatch();
}

void Scene::Unload() {
    // Roots are listed first because destroying them runs hooks that may add to objects_. One that
    // an earlier hook destroyed comes through as null, which DestroyImmediate accepts.
    std::vector<Ref<GameObject>> roots;
    for (const auto& o : objects_) {
        if (o && !o->GetTransform().Parent() && !o->KeptAcrossLoads()) roots.emplace_back(o.get());
    }
    for (auto& ref : roots) DestroyImmediate(ref.Get());
    // Compacting under RunUpdates would shift the objects it has yet to visit; the frame's end
    // compacts instead.
    if (!updating_) Compact();
}

void Scene::RunStarts() {
    // A Start may activate further components; looping until the queue is empty starts those in
    // this same phase, ahead of RunUpdates.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& ref : batch) {
            Component* c = ref.Get();
            // An inactive component is dropped here with started_ still false, so its next
            // OnEnable queues it again.
            if (!c || c->started_ || !c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// Finds the first place not ordered before the key. With (2,0), (2,1), (5,0) listed, (2,1) gives
// place 1, (4,0) gives place 2 and (6,0) the end.
std::vector<Scene::Updater>::iterator Scene::UpdaterPlace(std::uint64_t object, std::size_t index) {
    // Objects are mostly built after everything already listed.
    if (updaters_.empty() || updaters_.back().object < object) return updaters_.end();
    return std::lower_bound(updaters_.begin(), updaters_.end(), std::pair{object, index},
                            [](const Updater& u, std::pair<std::uint64_t, std::size_t> key) {
                                return std::pair{u.object, u.index} < key;
                            });
}

void Scene::StartUpdating(GameObject& object, std::size_t index) {
    Component* c = object.components_[index].get();
    if (!c->updates_) return;
    auto at = UpdaterPlace(object.serial_, index);
    // An object switched off and on during the walk gets its old place back, with no insertion and
    // no shift to count.
    if (at != updaters_.end() && at->object == object.serial_ && at->index == index) {
        at->component = c;  // an empty place it left during this walk
        return;
    }
    updaters_.insert(at, Updater{object.serial_, index, c});
    ++updaterShifts_;
}

void Scene::StopUpdating(GameObject& object) {
    // Index 0 sorts first among an object's components, so this is the start of its run of places.
    auto from = UpdaterPlace(object.serial_, 0);
    auto to = from;
    while (to != updaters_.end() && to->object == object.serial_) ++to;
    if (from == to) return;
    // Erasing during the walk would shift later places under RunUpdates and make it skip
    // components.
    if (updating_) {
        for (auto it = from; it != to; ++it) it->component = nullptr;
        updaterGaps_ = true;
    } else {
        updaters_.erase(from, to);
    }
}

void Scene::RunUpdates() {
    updating_ = true;
    for (std::size_t i = 0; i < updaters_.size(); ++i) {
        // Copied, because Update may insert into the list and reallocate it.
        const Updater u = updaters_[i];
        Component* c = u.component;
        // A component whose Start has not run yet is passed over until a later frame.
        if (!c || !c->started_ || !c->enabled) continue;
        // If an insertion at place 1 moves the component at 3 to 4, going on from 3 would update
        // it twice; a changed count makes the walk look its place up again.
        const std::uint64_t shifts = updaterShifts_;
        c->Update();
        // Places before this one may have been taken meanwhile; it is still in the list.
        if (updaterShifts_ != shifts) i = UpdaterPlace(u.object, u.index) - updaters_.begin();
        // An emptied place means c is gone or off; only the base Update clears the flag.
        if (updaters_[i].component == c && !c->updates_) {
            // Dropped for good: StartUpdating also tests updates_, so a component without an
            // Update of its own does not come back.
            updaters_[i].component = nullptr;
            updaterGaps_ = true;
        }
    }
    updating_ = false;
    if (updaterGaps_) {
        std::erase_if(updaters_, [](const Updater& u) { return u.component == nullptr; });
        updaterGaps_ = false;
    }
}

void Scene::RunRoutines() {
    // Runners that register during the walk wait for the next frame. Those that unregister leave a
    // null, removed once the walk is over.
    std::size_t count = runners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (RoutineRunner* r = runners_[i]) r->ResumeDue(clock_);
    }
    runners_.erase(std::remove(runners_.begin(), runners_.end(), nullptr), runners_.end());
}

void Scene::FlushDestroyed() {
    for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
        if (!it->object) {
            it = delayedDestroy_.erase(it);
        } else if (Reached(clock_.Time(), it->due)) {
            // Moved to the pending list, so an object that is due goes in this same flush.
            pendingDestroy_.push_back(it->object);
            it = delayedDestroy_.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy hooks may queue more; a flush skips objects already gone.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<GameObject>> batch;
        batch.swap(pendingDestroy_);
        // If only objects with a running routine are left, each pass would queue them again
        // without end; they stay queued for the next flush instead.
        bool progressed = false;
        for (auto& ref : batch) {
            GameObject* o = ref.Get();
            if (!o) continue;
            if (SubtreeBusy(*o)) {
                pendingDestroy_.push_back(ref);
                continue;
            }
            DestroyImmediate(o);
            progressed = true;
        }
        if (!progressed) break;
    }
    Compact();
}

void Scene::Compact() {
    if (!needsCompact_) return;
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    // DestroyImmediate frees by sceneIndex_, so it must follow the move: after [A, null, C] closes
    // up, C goes from 2 to 1.
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneIndex_ = i;
    needsCompact_ = false;
}

void Scene::SetPaused(bool paused) {
    // Collect first: a hook may destroy objects the walk has yet to reach.
    std::vector<Ref<Component>> components;
    for (GameObject* o : Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        for (std::size_t i = 0; i < o->ComponentCount(); ++i)
            components.emplace_back(o->GetComponentAt(i));
    }
    for (auto& ref : components) {
        Component* c = ref.Get();
        // Checked again here because an earlier hook may have disabled it; a component that has
        // not started is not told.
        if (c && c->started_ && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
    }
}

void Scene::Register(RoutineRunner* runner) { runners_.push_back(runner); }

void Scene::Unregister(RoutineRunner* runner) {
    // Blanked, not erased, because a routine can destroy another runner while RunRoutines is
    // walking this list by index.
    std::replace(runners_.begin(), runners_.end(), runner, static_cast<RoutineRunner*>(nullptr));
}

}  // namespace engine
