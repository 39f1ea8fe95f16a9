/*
 * Owns the live objects and drives them through frames, from waking to destruction. Adopted
 * objects are registered and woken; their components queue for start() and afterwards join the
 * per-step lists that frame() walks. Destroy requests and scene changes are queued and carried out
 * near the end of the frame, after the update passes, so the passes do not lose objects to them
 * midway. Timed sequences are coroutines tied to an owning component and resumed between update
 * and lateUpdate. Callbacks may add, disable or re-parent things at almost any point, which is why
 * state flags are set before a callback and checked again after it.
 */
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/core/AssetPaths.h"
#include "platform/core/ErrorBoundary.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneFile.h"

namespace tb {
namespace {

// The values index the arrays in Impl and each component's listSlot_, so they must stay 0 to 2.
enum ListKind { kFixed = 0, kUpdate = 1, kLate = 2 };

// Frame times are floats; a wait that is due within this margin counts as due.
constexpr double kTimeEpsilon = 1e-6;

} // namespace

struct Runtime::Impl {
    // Components that get per-step calls; holes (nullptr) are compacted after each pass.
    std::vector<Component*> lists[3];
    bool holes[3] = {false, false, false};
    // How many passes are walking each list; compaction waits for zero, because it would shift
    // entries under a running index.
    int iterating[3] = {0, 0, 0};
    // Live components whose start() has not run yet; they join the per-step lists after it.
    std::vector<Component*> pendingStart;
    std::vector<GameObject*> roots; // in creation order

    // Weak references, because an object can go earlier in the same batch as part of a parent's
    // subtree.
    std::vector<Ref<GameObject>> destroyQueue;
    // Plain pointers: destroyNow must strip the entries of an object before freeing its
    // components.
    std::vector<Component*> componentDestroyQueue;
    struct Delayed {
        double due;
        Ref<GameObject> object;
    };
    // Due times are in game time, so a time scale of 0 holds these back.
    std::vector<Delayed> delayed;

    // Empty means no request; a later request in the same frame replaces an earlier one.
    std::string pendingScene;
    std::vector<RuntimeSystem*> systems; // every system, for the scene changes
    // The systems that override each per-frame call, in the order they were added.
    struct Hooked {
        std::vector<RuntimeSystem*> frameBegin, beforePhysicsStep, physicsStep, afterPhysicsStep, afterUpdate,
            afterLateUpdate, frameEnd;
        template <class F>
        void forEachList(F&& f) {
            for (auto* list : {&frameBegin, &beforePhysicsStep, &physicsStep, &afterPhysicsStep, &afterUpdate,
                               &afterLateUpdate, &frameEnd})
                f(*list);
        }
    } hooked;

    struct SequenceEntry {
        Sequence::Handle handle;
        Component* owner;
        // Tells whether `owner` may still be used; the entry can outlast its component.
        std::weak_ptr<char> ownerToken;
        long id;
        bool cancelled = false;
        long parentId = 0; // the sequence that awaits this one, if any
    };
    std::vector<SequenceEntry> sequences;
    long nextSequenceId = 1;
    // The id of the sequence being resumed, 0 when none is.
    long runningSequence = 0;
    // How many resumes are nested on the stack; coroutine frames are freed only at 0.
    int resumeDepth = 0;

    void addTo(ListKind k, Component& c) {
        // A slot of 0 or more means the component is already listed, so a repeated add changes
        // nothing.
        if (c.listSlot_[k] >= 0) return;
        c.listSlot_[k] = static_cast<int>(lists[k].size());
        lists[k].push_back(&c);
    }
    void removeFrom(ListKind k, Component& c) {
        int slot = c.listSlot_[k];
        if (slot < 0) return;
        // Leaving a hole instead of erasing keeps other components' slots and a running pass's
        // index valid.
        lists[k][static_cast<size_t>(slot)] = nullptr;
        c.listSlot_[k] = -1;
        holes[k] = true;
    }
    // Closes the holes while keeping the order, and rewrites the slots to match: [A, null, B]
    // becomes [A, B], with B's slot going from 2 to 1.
    void compact(ListKind k) {
        if (!holes[k] || iterating[k]) return;
        auto& l = lists[k];
        size_t w = 0;
        for (size_t r = 0; r < l.size(); ++r) {
            if (!l[r]) continue;
            l[w] = l[r];
            l[w]->listSlot_[k] = static_cast<int>(w);
            ++w;
        }
        l.resize(w);
        holes[k] = false;
    }
    template <class F>
    void runList(ListKind k, F&& call) {
        ++iterating[k];
        size_t n = lists[k].size(); // components that start living during the pass wait a frame
        for (size_t i = 0; i < n; ++i) {
            // The list is read again by index on each turn, since a call may add components and
            // move the storage. A resting component keeps its slot and is passed over.
            Component* c = lists[k][i];
            if (c && !c->resting_) call(*c);
        }
        --iterating[k];
        compact(k);
    }
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {
    assert(!current_ && "one runtime at a time");
    current_ = this;
    activeScene_ = {"Untitled", ""};
}

Runtime::~Runtime() {
    // Requested and delayed destructions run first, then the remaining trees. Coroutine frames go
    // last, when the components that owned them have had their onDestroy calls.
    runDestructions(true);
    // Scene and kept objects alike end with the run.
    for (GameObject* root : rootObjects()) destroyNow(*root);
    for (auto& s : impl_->sequences)
        if (s.handle) s.handle.destroy();
    impl_->sequences.clear();
    if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* Runtime::createObject(const std::string& name, GameObject* parent) {
    std::vector<std::unique_ptr<GameObject>> objects;
    objects.push_back(std::make_unique<GameObject>(name));
    GameObject* raw = objects.back().get();
    // The link is made before adoption, because adoptObjects looks at the parent to decide whether
    // the object wakes.
    if (parent) raw->transform().setParent(&parent->transform(), false);
    adoptObjects(std::move(objects), {raw});
    return raw;
}

GameObject* Runtime::instantiate(const Prefab& prefab) {
    auto tree = prefab.cloneTree();
    GameObject* root = tree.root;
    adoptObjects(std::move(tree.objects), {root});
    return root;
}

GameObject* Runtime::instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                                 GameObject* parent) {
    auto tree = prefab.cloneTree();
    GameObject* root = tree.root;
    // Parent first, then pose, so the pose is set with the parent in place. Both come before
    // adoption, so awake() and onEnable() see the object where it belongs.
    if (parent) root->transform().setParent(&parent->transform(), false);
    root->transform().setPositionAndRotation(position, rotation);
    adoptObjects(std::move(tree.objects), {root});
    return root;
}

// Takes ownership in separate passes: all objects are registered and the roots listed before the
// first one wakes, so an awake() that searches the scene can find objects of the same batch.
void Runtime::adoptObjects(std::vector<std::unique_ptr<GameObject>> objects, const std::vector<GameObject*>& roots) {
    GameObject::structureChanged();
    for (auto& o : objects) {
        o->runtime_ = this;
        o->prototype_ = false;
        o->templateOf_ = nullptr;
        o->indexInTemplate_ = -1;
        // The position in objects_, kept exact so destroyNow can remove the object without a
        // search.
        o->registryIndex_ = objects_.size();
        objects_.push_back(std::move(o));
    }
    for (GameObject* r : roots) {
        if (!r->transform().parent()) impl_->roots.push_back(r);
    }
    for (GameObject* r : roots) {
        Transform* p = r->transform().parent();
        // Under an inactive parent the tree stays asleep until that parent wakes.
        bool parentActive = !p || p->gameObject().activeInHierarchy();
        if (parentActive && r->activeSelf()) wakeTree(*r);
    }
}

std::vector<GameObject*> Runtime::rootObjects() const {
    std::vector<GameObject*> out;
    // An object parented after its creation may still be listed, so the parent is checked here.
    for (GameObject* r : impl_->roots)
        if (r && !r->transform().parent()) out.push_back(r);
    return out;
}

GameObject* Runtime::find(const std::string& path) const { return findByPath(rootObjects(), path); }

// ---------------------------------------------------------------------------------------------
// Life steps

void Runtime::makeLive(Component& c) {
    // A component whose destruction was requested cannot come back to life.
    if (c.live_ || c.destroying_) return;
    // Set before onEnable(), so a component that disables itself in there passes through makeDead,
    // and the check after the call sees it.
    c.live_ = true;
    c.resting_ = false;
    guardStep(c, "onEnable", [&] { c.onEnable(); });
    if (!c.live_) return; // disabled itself, or failed
    // The first time, the component waits for start(). When enabled again after that, it joins the
    // lists directly.
    if (!c.started_) {
        impl_->pendingStart.push_back(&c);
        return;
    }
    if (c.type_->hasFixedUpdate) impl_->addTo(kFixed, c);
    if (c.type_->hasUpdate) impl_->addTo(kUpdate, c);
    if (c.type_->hasLateUpdate) impl_->addTo(kLate, c);
}

void Runtime::makeDead(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    // Out of the lists before onDisable() runs. An entry in pendingStart may stay behind;
    // runPendingStarts skips it by the live_ flag.
    for (int k = 0; k < 3; ++k) impl_->removeFrom(static_cast<ListKind>(k), c);
    guardStep(c, "onDisable", [&] { c.onDisable(); });
}

// Wakes an object's own components before its children. Each component gets awake() and, if
// enabled, onEnable() before the next one's turn.
void Runtime::wakeTree(GameObject& object) {
    if (object.activeInHierarchy_ || object.prototype_) return;
    object.activeInHierarchy_ = true;
    // Index loop: awake() may add components.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!object.activeInHierarchy_) return; // a step deactivated the object
        // awake() runs once in a component's life, even if the component is disabled or the object
        // later sleeps and wakes again.
        if (!c.awoken_) {
            c.awoken_ = true;
            guardStep(c, "awake", [&] { c.awake(); });
        }
        if (object.activeInHierarchy_ && c.enabled_) makeLive(c);
    }
    if (!object.activeInHierarchy_) return;
    auto children = object.transform_.children(); // a step may re-parent
    for (Transform* child : children) {
        GameObject& g = child->gameObject();
        // An earlier step may have moved this child elsewhere or put the object to sleep, so both
        // are checked again for each child.
        if (g.activeSelf_ && object.activeInHierarchy_ && child->parent() == &object.transform_) wakeTree(g);
    }
}

void Runtime::sleepTree(GameObject& object) {
    if (!object.activeInHierarchy_) return;
    // Cleared first, so that enabling a component from an onDisable() below has no effect while
    // the object goes to sleep.
    object.activeInHierarchy_ = false;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        // Sequences end here for good; waking the object again does not resume them. The
        // components' enabled_ flags are left alone, so wakeTree can restore the same set.
        stopSequencesOf(c);
        makeDead(c);
    }
    auto children = object.transform_.children();
    for (Transform* child : children) sleepTree(child->gameObject());
}

void Runtime::activationChanged(GameObject& object) {
    Transform* p = object.transform().parent();
    // An object is active when its own switch is on and its parent is active: a child that is
    // switched on under a sleeping parent stays asleep.
    bool shouldBeActive = object.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (shouldBeActive && !object.activeInHierarchy_) wakeTree(object);
    else if (!shouldBeActive && object.activeInHierarchy_) sleepTree(object);
    if (!p) {
        auto& roots = impl_->roots;
        // An object created under a parent was not listed as a root, so it is added once it stands
        // alone.
        if (std::find(roots.begin(), roots.end(), &object) == roots.end()) roots.push_back(&object);
    }
}

void Runtime::enabledChanged(Component& c) {
    // Nothing is lost by returning: wakeTree reads enabled_ when the object wakes, after awake().
    if (!c.owner_->activeInHierarchy_ || !c.awoken_) return;
    if (c.enabled_) makeLive(c);
    else makeDead(c);
}

void Runtime::componentAdded(Component& c) {
    GameObject& o = *c.owner_;
    // On a sleeping object the component waits for wakeTree. If it is added during wakeTree's loop
    // it wakes here at once, and the loop then finds it already awake and live.
    if (!o.activeInHierarchy_) return;
    c.awoken_ = true;
    guardStep(c, "awake", [&] { c.awake(); });
    if (o.activeInHierarchy_ && c.enabled_) makeLive(c);
}

void Runtime::runPendingStarts() {
    // start() may enable further components; they start in the same pass.
    while (!impl_->pendingStart.empty()) {
        // The batch is moved out, so components enabled by a start() go into a fresh queue and are
        // taken on the next round.
        auto batch = std::move(impl_->pendingStart);
        impl_->pendingStart.clear();
        for (Component* c : batch) {
            // Disabling and enabling before the start queues a component twice; the started_ check
            // drops the second entry.
            if (!c->live_ || c->started_) continue; // disabled or destroyed meanwhile
            c->started_ = true;
            guardStep(*c, "start", [c] { c->start(); });
            // A start() that disables its own component leaves it out of the lists; makeLive adds
            // it when it is enabled again.
            if (!c->live_) continue;
            if (c->type_->hasFixedUpdate) impl_->addTo(kFixed, *c);
            if (c->type_->hasUpdate) impl_->addTo(kUpdate, *c);
            if (c->type_->hasLateUpdate) impl_->addTo(kLate, *c);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Runtime::destroy(GameObject* object, float delay) {
    if (!object || object->prototype_ || !object->alive()) return;
    if (delay > 0.0f) {
        // No request flag is set yet, so an immediate destroy can still come before the delayed
        // one.
        impl_->delayed.push_back({time_.time + delay, Ref<GameObject>(object)});
        return;
    }
    // A second request in the same frame is dropped, so an object is queued once.
    if (object->destroyRequested_) return;
    object->destroyRequested_ = true;
    impl_->destroyQueue.emplace_back(object);
}

void Runtime::destroy(Component* component) {
    if (!component || component->destroying_ || !component->owner_ || component->owner_->prototype_) return;
    // Set at the request, which blocks new sequences and re-enabling; the component is taken down
    // later, in runDestructions.
    component->destroying_ = true;
    impl_->componentDestroyQueue.push_back(component);
}

void Runtime::keepAcrossLoads(GameObject* object) {
    if (!object) return;
    // Only whole trees travel: the root of the object is kept.
    object->transform().root().gameObject().keepAcrossLoads_ = true;
}

// Destructions that onDestroy() requests run in the same pass; `all` also takes delayed ones.
void Runtime::runDestructions(bool all) {
    for (;;) {
        auto& delayed = impl_->delayed;
        for (size_t i = 0; i < delayed.size();) {
            // A delay of 0.5 requested at time 2 is due at 2.5, and the margin lets 2.4999995
            // count. The zero-delay destroy() below queues the object for this same pass.
            if (all || delayed[i].due <= time_.time + kTimeEpsilon) {
                if (GameObject* o = delayed[i].object.get()) destroy(o);
                delayed.erase(delayed.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        if (impl_->destroyQueue.empty() && impl_->componentDestroyQueue.empty()) break;
        // Moved out before the walk, so requests made by onDestroy() go into an empty queue and
        // are handled on the next round of the loop.
        auto objects = std::move(impl_->destroyQueue);
        impl_->destroyQueue.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) destroyNow(*o);
        // Must be taken after the objects are gone: destroyNow strips components of freed objects
        // from this queue, and could not reach them in a batch taken earlier.
        auto components = std::move(impl_->componentDestroyQueue);
        impl_->componentDestroyQueue.clear();
        for (Component* c : components) destroyComponentNow(*c);
    }
}

void Runtime::destroyComponentNow(Component& c) {
    GameObject& o = *c.owner_;
    o.subtreeChanged();
    stopSequencesOf(c);
    makeDead(c);
    if (c.awoken_) guardStep(c, "onDestroy", [&] { c.onDestroy(); });
    // The queue holds plain pointers, so the component must leave it before it is freed.
    impl_->pendingStart.erase(std::remove(impl_->pendingStart.begin(), impl_->pendingStart.end(), &c),
                              impl_->pendingStart.end());
    // Searched for after the callbacks, which may have changed the component list.
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) {
        (*it)->endLife();
        o.components_.erase(it);
        o.subtreeChanged();
    }
}

// Takes down a whole tree in phases: sleep, onDestroy, removal from the queues and lists, and then
// freeing. A second call for a dead object does nothing.
void Runtime::destroyNow(GameObject& object) {
    if (!object.alive()) return;
    object.subtreeChanged(); // still in its parent: every ancestor learns of it
    sleepTree(object);
    // Collect the subtree, then tell every woken component, then free.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&object};
    // A parent is written out before its children are pushed, so `subtree` holds parents first;
    // the freeing loop at the end depends on that.
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        subtree.push_back(g);
        for (Transform* c : g->transform_.children()) stack.push_back(&c->gameObject());
    }
    // The onDestroy() calls run while the whole subtree is still in memory, so a component can
    // still read its parents, children and siblings.
    for (GameObject* g : subtree) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.awoken_ && !c.destroying_) {
                c.destroying_ = true;
                stopSequencesOf(c);
                guardStep(c, "onDestroy", [&] { c.onDestroy(); });
            }
            c.destroying_ = true;
        }
    }
    // From here no more callbacks run. Plain pointers to the components are dropped and the life
    // tokens ended, so weak references read as none before the memory goes.
    for (GameObject* g : subtree) {
        auto& ps = impl_->pendingStart;
        ps.erase(std::remove_if(ps.begin(), ps.end(), [g](Component* c) { return c->owner_ == g; }), ps.end());
        auto& cq = impl_->componentDestroyQueue;
        cq.erase(std::remove_if(cq.begin(), cq.end(), [g](Component* c) { return c->owner_ == g; }), cq.end());
        for (auto& c : g->components_) {
            for (int k = 0; k < 3; ++k) impl_->removeFrom(static_cast<ListKind>(k), *c);
            c->endLife();
        }
        g->endLife();
    }
    object.transform_.detachFromParent();
    GameObject::structureChanged(); // again: onDestroy calls may have gathered lists meanwhile
    // An object created at the root and parented later is still listed there: every object of the
    // subtree leaves the list, not only its top, so no listed root outlives its object.
    auto& roots = impl_->roots;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [](GameObject* r) { return !r || !r->alive(); }),
                roots.end());
    // The whole subtree goes: free children before parents; nothing outside points into it.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        // These children were freed earlier in the reverse walk, so the pointers left in the list
        // must not be followed.
        g->transform_.children_.clear();
        size_t idx = g->registryIndex_;
        assert(idx < objects_.size() && objects_[idx].get() == g);
        // Removal without shifting: the last object moves into the gap. With four objects and
        // index 1 leaving, the one at 3 moves to 1 and its registryIndex_ becomes 1.
        if (idx + 1 != objects_.size()) {
            std::swap(objects_[idx], objects_.back());
            objects_[idx]->registryIndex_ = idx;
        }
        objects_.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Runtime::loadScene(const std::string& path) { impl_->pendingScene = path; }

void Runtime::unloadScene() {
    // Systems hear of the unload while the old objects still exist, so they can let go of them
    // first.
    for (RuntimeSystem* s : impl_->systems) s->sceneUnloading();
    for (GameObject* root : rootObjects())
        if (!root->keepAcrossLoads_) destroyNow(*root);
    // Delayed destructions of kept objects stay in force across the change; those whose target is
    // gone are dropped.
    impl_->delayed.erase(
        std::remove_if(impl_->delayed.begin(), impl_->delayed.end(), [](const Impl::Delayed& d) { return !d.object; }),
        impl_->delayed.end());
}

// The new scene is read completely before the old one is unloaded, so a bad path or an unreadable
// file returns false and leaves the current scene running.
bool Runtime::loadSceneNow(const std::string& path) {
    SceneFile::Loaded loaded;
    std::string error;
    // Only scenes of the scene folder load: a path from data or the command line stays inside it.
    if (!isScenePath(path)) {
        Log::error("cannot load scene " + shortened(path) + ": a scene is Scenes/ followed by a plain name");
        return false;
    }
    bool read = false;
    try {
        read = SceneFile::load(path, loaded, error);
    } catch (const std::exception& e) {
        error = path + ".json: " + shortened(e.what(), 400);
    }
    if (!read) {
        Log::error("cannot load scene " + path + ": " + error);
        return false;
    }
    // Copied now, because activeScene_ is overwritten before the change event needs the old value.
    SceneInfo previous = activeScene_;
    unloadScene();
    auto slash = path.rfind('/');
    // The name is the part after the last slash: "Scenes/Desert" is named "Desert" and keeps the
    // full path beside it.
    activeScene_ = {slash == std::string::npos ? path : path.substr(slash + 1), path};
    adoptObjects(std::move(loaded.objects), loaded.roots);
    // By now the new objects' awake() and onEnable() have run, but start() waits for the next
    // runPendingStarts.
    for (RuntimeSystem* s : impl_->systems) s->sceneLoaded();
    // A failing handler is logged and the load still counts as done, since the new scene is
    // already in place.
    try {
        activeSceneChanged.raise(previous, activeScene_);
    } catch (...) {
        Log::error("scene " + path +
                   ": a handler of the scene change failed: " + exceptionMessage(std::current_exception()));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Systems and the frame

void Runtime::setDrawn(bool drawn) {
    if (drawn == drawn_) return;
    drawn_ = drawn;
    // What rests may have rested on nobody looking.
    for (auto& list : impl_->lists)
        for (Component* c : list)
            if (c) c->resting_ = false;
}

// The bits in `hooks` choose the per-frame lists a system joins, and calls follow the order of
// adding. Scene loading and unloading reach a system whatever its bits.
void Runtime::addSystem(RuntimeSystem* system, unsigned hooks) {
    Impl::Hooked& h = impl_->hooked;
    impl_->systems.push_back(system);
    if (hooks & RuntimeSystem::kFrameBegin) h.frameBegin.push_back(system);
    if (hooks & RuntimeSystem::kBeforePhysicsStep) h.beforePhysicsStep.push_back(system);
    if (hooks & RuntimeSystem::kPhysicsStep) h.physicsStep.push_back(system);
    if (hooks & RuntimeSystem::kAfterPhysicsStep) h.afterPhysicsStep.push_back(system);
    if (hooks & RuntimeSystem::kAfterUpdate) h.afterUpdate.push_back(system);
    if (hooks & RuntimeSystem::kAfterLateUpdate) h.afterLateUpdate.push_back(system);
    if (hooks & RuntimeSystem::kFrameEnd) h.frameEnd.push_back(system);
}

void Runtime::removeSystem(RuntimeSystem* system) {
    auto drop = [system](std::vector<RuntimeSystem*>& s) { s.erase(std::remove(s.begin(), s.end(), system), s.end()); };
    drop(impl_->systems);
    impl_->hooked.forEachList(drop);
}

void Runtime::frame(float unscaledDt) {
    Impl& m = *impl_;
    time_.unscaledDeltaTime = unscaledDt;
    time_.unscaledTime += unscaledDt;
    // The cap applies before the time scale, so after a long stall the game clock moves by at most
    // kMaximumDeltaTime times the scale, while unscaledTime takes the full stall.
    float scaledDt = std::min(unscaledDt, GameTime::kMaximumDeltaTime) * time_.timeScale;
    double frameStartTime = time_.time;
    double frameEndTime = frameStartTime + scaledDt;

    for (RuntimeSystem* s : m.hooked.frameBegin) s->frameBegin();
    runPendingStarts();

    // Physics steps catch up with the game clock.
    const double fixedDt = GameTime::kFixedDeltaTime;
    // At 50 steps a second, with fixedTime at 1.00 and the frame ending at 1.05, steps run to 1.02
    // and 1.04 and the last 0.01 carries over. A short frame may run no step. The small margin
    // keeps rounding from pushing a due step into the next frame.
    while (time_.fixedTime + fixedDt <= frameEndTime + 1e-9) {
        time_.inFixedStep = true;
        time_.fixedTime += fixedDt;
        // During a step the clock shows the step's own time and length; the frame's values are put
        // back after the loop.
        time_.time = time_.fixedTime;
        time_.deltaTime = GameTime::kFixedDeltaTime;
        for (RuntimeSystem* s : m.hooked.beforePhysicsStep) s->beforePhysicsStep();
        m.runList(kFixed, [](Component& c) { guardStep(c, "fixedUpdate", [&] { c.fixedUpdate(); }); });
        for (RuntimeSystem* s : m.hooked.physicsStep) s->physicsStep(GameTime::kFixedDeltaTime);
        for (RuntimeSystem* s : m.hooked.afterPhysicsStep) s->afterPhysicsStep();
        time_.inFixedStep = false;
        // Components that came to life in this step are started before the next one, so they can
        // take part in its fixedUpdate().
        runPendingStarts();
    }
    time_.time = frameEndTime;
    time_.deltaTime = scaledDt;

    runPendingStarts();
    m.runList(kUpdate, [](Component& c) { guardStep(c, "update", [&] { c.update(); }); });
    for (RuntimeSystem* s : m.hooked.afterUpdate) s->afterUpdate(scaledDt);
    // Sequences see the results of update(), and lateUpdate() sees what the sequences did.
    resumeSequences();
    m.runList(kLate, [](Component& c) { guardStep(c, "lateUpdate", [&] { c.lateUpdate(); }); });
    for (RuntimeSystem* s : m.hooked.afterLateUpdate) s->afterLateUpdate(scaledDt);

    // Objects destroyed during the frame stay until here, after the last update calls.
    runDestructions(false);
    for (RuntimeSystem* s : m.hooked.frameEnd) s->frameEnd();
    if (!m.pendingScene.empty()) {
        // The request is taken out before loading, so a loadScene() call from the new scene's
        // awake() is kept for the end of the next frame.
        std::string path = std::move(m.pendingScene);
        m.pendingScene.clear();
        loadSceneNow(path);
    }
    ++time_.frameCount;
}

// ---------------------------------------------------------------------------------------------
// Timed sequences

static void runOnce(Runtime::Impl& m, size_t index);

SequenceId Runtime::startSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    // An owner that is asleep or on its way out gets no sequence, since sleepTree has already
    // stopped the ones it had.
    if (!owner.owner_->activeInHierarchy_ || owner.destroying_) {
        Log::error("cannot start a timed sequence on the inactive object " + owner.owner_->path());
        return {};
    }
    Impl& m = *impl_;
    long id = m.nextSequenceId++;
    // The entry must be in the list before the first run: a nested sequence started there finds
    // its parent by looking up this handle. The run goes up to the first wait before this function
    // returns.
    m.sequences.push_back({sequence.release(), &owner, owner.lifeToken(), id});
    runOnce(m, m.sequences.size() - 1);
    return SequenceId{id};
}

// A nested sequence takes over its parent's owner and life token, so whatever ends the owner's
// sequences ends it too. It also runs at once, up to its first wait.
void Runtime::registerSequenceChild(Sequence::Handle parent, Sequence child) {
    Impl& m = *impl_;
    Component* owner = nullptr;
    std::weak_ptr<char> token;
    long parentId = 0;
    for (auto& s : m.sequences)
        if (s.handle == parent) {
            owner = s.owner;
            token = s.ownerToken;
            parentId = s.id;
            break;
        }
    long id = m.nextSequenceId++;
    m.sequences.push_back({child.release(), owner, token, id, false, parentId});
    runOnce(m, m.sequences.size() - 1);
}

static bool isReady(const Sequence::promise_type& p, const GameTime& t) {
    switch (p.wait) {
    case Sequence::WaitKind::None: return true;
    // The deadline is a frame number here: with a deadline of 10, the wait ends in frame 11.
    case Sequence::WaitKind::NextFrame: return static_cast<double>(t.frameCount) > p.deadline;
    case Sequence::WaitKind::Seconds: return t.time >= p.deadline - kTimeEpsilon;
    // A missing condition counts as met, so the sequence cannot hang on it.
    case Sequence::WaitKind::Until: return !p.until || p.until();
    case Sequence::WaitKind::Child: return !p.childDone || *p.childDone;
    }
    return true;
}

static void runOnce(Runtime::Impl& m, size_t index) {
    // Copied out instead of held by reference: the resumed code may start sequences, which can
    // move the vector's storage.
    Sequence::Handle h = m.sequences[index].handle;
    long parentId = m.sequences[index].parentId;
    // Resumes nest when one sequence starts another, so the outer id is put back afterwards.
    long saved = m.runningSequence;
    m.runningSequence = m.sequences[index].id;
    ++m.resumeDepth;
    h.promise().wait = Sequence::WaitKind::None;
    h.resume();
    --m.resumeDepth;
    m.runningSequence = saved;
    // Taken out of the promise so it is reported once; an owner that has died is passed on as
    // null.
    if (std::exception_ptr failure = std::exchange(h.promise().failure, nullptr)) {
        const auto& entry = m.sequences[index];
        sequenceFailed(entry.ownerToken.expired() ? nullptr : entry.owner, failure);
    }
    // A nested sequence that ended hands control back to the sequence awaiting it in the same frame,
    // unless that one is still on the stack (the child ended before its first wait).
    if (!h.done() || parentId == 0) return;
    // The recursion unwinds a whole chain in one frame: when C ends, B goes on, and if B ends as
    // well, A goes on.
    for (size_t i = 0; i < m.sequences.size(); ++i) {
        auto& p = m.sequences[i];
        if (p.id != parentId) continue;
        if (!p.cancelled && p.handle && !p.handle.done() && p.handle.promise().wait == Sequence::WaitKind::Child &&
            p.handle.promise().childDone && *p.handle.promise().childDone && p.id != m.runningSequence &&
            !p.ownerToken.expired())
            runOnce(m, i);
        return;
    }
}

void Runtime::resumeSequences() {
    Impl& m = *impl_;
    // Sequences started during this pass have already run to their first wait, so they are not
    // polled until the next frame.
    size_t n = m.sequences.size();
    for (size_t i = 0; i < n && i < m.sequences.size(); ++i) {
        auto& s = m.sequences[i];
        if (s.cancelled || !s.handle || s.handle.done()) continue;
        if (s.ownerToken.expired()) {
            s.cancelled = true;
            continue;
        }
        if (!isReady(s.handle.promise(), time_)) continue;
        runOnce(m, i);
    }
    // Finished and stopped sequences are freed once nothing runs.
    if (m.resumeDepth == 0) {
        // Stopping a sequence merely marks it, because it may be the one running, and destroying a
        // coroutine that is not suspended is undefined. The marked entries are cleared out here.
        auto& seqs = m.sequences;
        for (auto& s : seqs)
            if (s.cancelled || s.handle.done()) {
                s.handle.destroy();
                s.handle = {};
            }
        seqs.erase(std::remove_if(seqs.begin(), seqs.end(), [](auto& s) { return !s.handle; }), seqs.end());
    }
}

void Runtime::stopSequence(SequenceId id) {
    // Stopping a sequence stops the nested sequences it is waiting on, however deep.
    std::vector<long> stopping{id.value};
    while (!stopping.empty()) {
        long next = stopping.back();
        stopping.pop_back();
        for (auto& s : impl_->sequences) {
            if (s.id == next) s.cancelled = true;
            // If A awaits B and B awaits C, stopping A queues B, and B then queues C. Entries
            // already cancelled are not queued again.
            if (s.parentId == next && !s.cancelled) stopping.push_back(s.id);
        }
    }
}

// Nested sequences share their parent's owner, so this one walk marks them too.
void Runtime::stopSequencesOf(const Component& owner) {
    for (auto& s : impl_->sequences)
        if (s.owner == &owner) s.cancelled = true;
}

size_t Runtime::liveSequenceCount() const {
    size_t n = 0;
    // Stopped and finished entries can stay in the list until the next cleanup, so they are left
    // out of the count.
    for (auto& s : impl_->sequences)
        if (!s.cancelled && s.handle && !s.handle.done()) ++n;
    return n;
}

} // namespace tb
