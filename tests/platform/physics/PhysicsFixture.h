/*
 * Gives the physics tests a world of their own and short ways to fill it. Before each test a
 * Runtime is made and a PhysicsSystem is attached to it; the test then creates objects, hangs
 * colliders and bodies on them, and calls steps() to let time pass. Results are read from
 * transforms, from overlap queries, or from a recorder component that keeps the trigger contacts
 * its object received.
 */
#pragma once
// A runtime with the physics system and helpers that build bodies and colliders.
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb::test {

// Records every trigger contact its object gets.
class ContactRecorder : public Component {
public:
    std::vector<Ref<Collider>> others;
    bool deactivateOnContact = false;
    bool destroyOnContact = false;
    // The contact is stored before the flags act, so a handler that deactivates or destroys its
    // own object still counts the contact that made it do so.
    void onTriggerEnter(Collider* other) override {
        others.emplace_back(other);
        if (deactivateOnContact) gameObject().setActive(false);
        if (destroyOnContact) Runtime::current().destroy(&gameObject());
    }
    int count() const { return static_cast<int>(others.size()); }
};

// These numbers must agree with the layer names in the project's settings, or collision rules
// meant for one layer would apply to another.
constexpr int kPlayers = 8;
constexpr int kShells = 9;
constexpr int kEnvironment = 10;
constexpr int kTriggers = 11;

class PhysicsFixture : public ::testing::Test {
protected:
    // The runtime gets only a raw pointer to the system, so the fixture keeps ownership and has to
    // control which of the two goes first.
    void SetUp() override {
        registerPhysicsComponents();
        runtime = std::make_unique<Runtime>();
        physics = std::make_unique<PhysicsSystem>();
        runtime->addSystem(physics.get());
    }
    void TearDown() override {
        runtime.reset(); // objects leave the world while the system still lives
        physics.reset();
    }

    GameObject* object(const std::string& name, const glm::vec3& position, int layer = 0,
                       GameObject* parent = nullptr) {
        GameObject* o = runtime->createObject(name, parent);
        o->setLayer(layer);
        // With a parent the position is an offset from it; without one it is a place in the world.
        if (parent) o->transform().setLocalPosition(position);
        else o->transform().setPosition(position);
        return o;
    }
    BoxCollider* box(GameObject* o, const glm::vec3& size, bool trigger = false) {
        auto* c = o->addComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    SphereCollider* sphere(GameObject* o, float radius, bool trigger = false) {
        auto* c = o->addComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return c;
    }
    Rigidbody* body(GameObject* o, bool gravity = true, bool kinematic = false) {
        auto* rb = o->addComponent<Rigidbody>();
        rb->useGravity = gravity;
        rb->isKinematic = kinematic;
        return rb;
    }
    // A wide static floor whose top face is at y = 0.
    GameObject* ground() {
        GameObject* g = object("Ground", {0, -0.5f, 0}, kEnvironment);
        box(g, {200, 1, 200});
        return g;
    }
    // A frame of exactly one fixed step makes n frames equal n physics steps while the time scale
    // is 1.
    void steps(int n) {
        for (int i = 0; i < n; ++i) runtime->frame(GameTime::kFixedDeltaTime);
    }
    static std::vector<std::string> names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> out;
        for (Collider* c : colliders) out.push_back(c->gameObject().name());
        return out;
    }

    // Members are destroyed in reverse order, which would end the system first; TearDown resets
    // them by hand to get the opposite order.
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<PhysicsSystem> physics;
};

} // namespace tb::test
