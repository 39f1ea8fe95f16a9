#pragma once
// The base of every behaviour on a scene object.
//
// Across components: when a tree of objects becomes active, parents go before their children,
// depth first, and the components of one object go in the order they were added; each component
// has its awake() and onEnable() before the next one's awake(). Deactivating a tree runs onDisable()
// in the same order. Pending start() calls run at the beginning of each frame, after each physics
// step and again before update(), in the order the components became enabled (a start() that
// enables another component starts it in the same pass); fixedUpdate(), update() and lateUpdate()
// then go in the order the components started, a re-enabled component joining at the end.
//
// Life steps, in the order the runtime calls them:
//   awake()        once, when the object is first active in the hierarchy (at load or instancing,
//                  or at its first activation); runs even when the component is disabled
//   onEnable()     each time the component becomes enabled on an active object (after awake)
//   start()        once, before the component's first physics step or frame, if it is enabled then
//   fixedUpdate()  every physics step (0.02 s of game time) while enabled and active
//   update()       every frame while enabled and active
//   lateUpdate()   every frame after the timed sequences, while enabled and active
//   onTriggerEnter(other)  the first contact of a trigger pair
//   onDisable()    when disabled, when its object leaves the active hierarchy, before destruction
//   onDestroy()    once, when destroyed, if awake ran
// A step that throws is logged with the object, the type and the step, and the component is
// disabled (ErrorBoundary.h); the frame goes on.
// Deactivating the object ends the component's timed sequences; disabling the component does not.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace tb {

class GameObject;
class Transform;
class Collider;
struct ComponentType;

class Component : public Lifetime {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* getComponent() const;

    // Authored fields, by name (see Fields.h).
    virtual void describe(FieldVisitor& fields) {}
    // Extra keys for this component's object in the scene dump (UI rectangles).
    virtual void dumpObjectExtras(nlohmann::json& object) const {}

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider* other) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Timed sequences owned by this component. Starting one on an inactive object does nothing.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();

protected:
    // A component with nothing to do until some call of its own wakes it (an effect that is over)
    // rests: the runtime skips its fixedUpdate(), update() and lateUpdate() and keeps its place in
    // their order. Becoming enabled again, or the runtime's look changing (setDrawn), wakes it.
    void rest() { resting_ = true; }
    void wake() { resting_ = false; }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Prefab;
    friend class SceneFile;
    friend struct SceneFileBuilder;
    friend void componentFailed(Component&, std::string_view, const std::exception_ptr&) noexcept;

    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false; // onEnable ran and onDisable has not yet
    bool destroying_ = false;
    bool resting_ = false;
    int listSlot_[3] = {-1, -1, -1}; // places in the runtime's fixed/update/late lists
};

} // namespace tb
