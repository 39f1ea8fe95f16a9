#pragma once
// Bullet's discrete world with some passes of its step trimmed to what this game's world needs.
// Each gives Bullet exactly the state the stock pass gives it, in the same order:
// - Bounds: only the rigid bodies are refreshed at a step. Static colliders and triggers are
//   placed by us and held asleep, so the stock pass would only walk past them; the bodies are
//   refreshed in the world's own order, as the stock pass does (the broadphase tree depends on
//   that order).
// - Predictive contacts: with no body asking for swept (continuous) motion, the stock pass only
//   predicts each body's motion to throw it away; here it only resets the bodies' hit fractions.
// - Kinematic motion and motion states: the stock passes look at every object, or call out for
//   every body, to find the few that are kinematic or have a motion state; here only the rigid
//   bodies are looked at, and each is handled on its own as before.
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace tb {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override;
    void synchronizeMotionStates() override;

    // Whether every object the stock bounds pass would refresh is one this world refreshes
    // (a plain collision object that woke up would break that).
    bool boundsPassCoversEveryActiveObject() const;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;

private:
    std::vector<btCollisionObject*> refreshed_; // kept from step to step
};

} // namespace tb
