/*
 * Runs several passes of Bullet's step over the non-static rigid bodies alone, and hands over to
 * the stock pass when a setting or a body needs the full work. The bounds pass is right only while
 * no other object is awake, which boundsPassCoversEveryActiveObject can confirm.
 */
#include "platform/physics/DynamicsWorld.h"

#include <algorithm>

namespace tb {

void DynamicsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    refreshed_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->isActive()) refreshed_.push_back(m_nonStaticRigidBodies[i]);
    // The list of bodies is kept in the order they were added; the world's order can differ once
    // objects have left it.
    std::sort(refreshed_.begin(), refreshed_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    for (btCollisionObject* o : refreshed_) updateSingleAabb(o);
}

bool DynamicsWorld::boundsPassCoversEveryActiveObject() const {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        const btCollisionObject* o = m_collisionObjects[i];
        if (!o->isActive()) continue;
        const btRigidBody* body = btRigidBody::upcast(o);
        // findLinearSearch returns the list's size when nothing is found. The search runs once per
        // active body, so the cost grows with active bodies times listed bodies.
        if (!body || m_nonStaticRigidBodies.findLinearSearch(const_cast<btRigidBody*>(body)) ==
                         m_nonStaticRigidBodies.size())
            return false;
    }
    return true;
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != btScalar(0)) {
            // A single body with a threshold is enough to run the stock pass for the whole world.
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    // Contacts predicted in an earlier step must still go, and a hit fraction below 1 left from
    // then would cut a body's motion short.
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(btScalar(1));
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Only rigid bodies can be kinematic, and a kinematic body always joins the world as a
    // moving one.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // Only sleeping is tested, because isActive() would also leave out bodies whose simulation
        // is disabled.
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void DynamicsWorld::synchronizeMotionStates() {
    if (m_synchronizeAllMotionStates) {
        btDiscreteDynamicsWorld::synchronizeMotionStates();
        return;
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive() && body->getMotionState()) synchronizeSingleMotionState(body);
    }
}

} // namespace tb
