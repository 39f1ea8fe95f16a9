#pragma once
// An engine service that the runtime drives at fixed points of each frame (physics, navigation,
// animation, audio, rendering, UI). Systems are registered by the program, so the core knows none.
#include <type_traits>

namespace tb {

class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void frameBegin() {}              // before the physics steps: input events
    virtual void beforePhysicsStep() {}       // before the components' fixedUpdate of each step
    virtual void physicsStep(float dt) {}     // after the components' fixedUpdate: simulation, crowd
    virtual void afterPhysicsStep() {}        // trigger contacts
    virtual void afterUpdate(float dt) {}     // after every update(): animators, particles
    virtual void afterLateUpdate(float dt) {} // after lateUpdate(): layout, drawing
    virtual void frameEnd() {}                // after destructions
    virtual void sceneUnloading() {}          // before the objects of a scene are destroyed
    virtual void sceneLoaded() {}             // after a scene's objects are awake, before its first frame

    // The per-frame calls, as bits: the runtime makes only those a system's class overrides.
    enum Hook : unsigned {
        kFrameBegin = 1u << 0,
        kBeforePhysicsStep = 1u << 1,
        kPhysicsStep = 1u << 2,
        kAfterPhysicsStep = 1u << 3,
        kAfterUpdate = 1u << 4,
        kAfterLateUpdate = 1u << 5,
        kFrameEnd = 1u << 6,
        kAllHooks = (1u << 7) - 1,
    };
    template <class T>
    static constexpr unsigned hooksOf() {
        unsigned h = 0;
        if (!std::is_same_v<decltype(&T::frameBegin), void (RuntimeSystem::*)()>) h |= kFrameBegin;
        if (!std::is_same_v<decltype(&T::beforePhysicsStep), void (RuntimeSystem::*)()>) h |= kBeforePhysicsStep;
        if (!std::is_same_v<decltype(&T::physicsStep), void (RuntimeSystem::*)(float)>) h |= kPhysicsStep;
        if (!std::is_same_v<decltype(&T::afterPhysicsStep), void (RuntimeSystem::*)()>) h |= kAfterPhysicsStep;
        if (!std::is_same_v<decltype(&T::afterUpdate), void (RuntimeSystem::*)(float)>) h |= kAfterUpdate;
        if (!std::is_same_v<decltype(&T::afterLateUpdate), void (RuntimeSystem::*)(float)>) h |= kAfterLateUpdate;
        if (!std::is_same_v<decltype(&T::frameEnd), void (RuntimeSystem::*)()>) h |= kFrameEnd;
        return h;
    }
};

} // namespace tb
