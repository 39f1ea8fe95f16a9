#pragma once
// An engine service that the runtime drives at fixed points of each frame (physics, navigation,
// animation, audio, rendering, UI). Systems are registered by the program, so the core knows none.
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
};

} // namespace tb
