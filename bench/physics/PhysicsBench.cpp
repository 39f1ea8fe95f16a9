// One 0.02 s physics step of a battle-sized scene: 100 tank-sized boxes with frozen tilt driving
// on a ground, 50 small fast shell triggers, 200 static buildings. Reports the whole step and the
// share of it spent inside Bullet's stepSimulation (the rest is our sync and trigger bookkeeping).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {
namespace {

constexpr int kPlayers = 8, kShells = 9, kEnvironment = 10;
constexpr float kDt = 0.02f;

// A shell that flies again from a fresh start after each contact, like a new shot.
class ReloadingShell : public Component {
public:
    bool hit = false;
    void onTriggerEnter(Collider*) override { hit = true; }
};

struct Battle {
    Runtime runtime;
    PhysicsSystem physics;
    std::vector<Rigidbody*> tanks;
    std::vector<Rigidbody*> shells;
    std::vector<ReloadingShell*> shellState;
    std::mt19937 random{7};

    Battle() {
        runtime.addSystem(&physics);
        GameObject* ground = runtime.createObject("Ground");
        ground->setLayer(kEnvironment);
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {200, 1, 200};
        // Buildings on a 20 x 10 grid, tanks between their rows.
        for (int i = 0; i < 200; ++i) {
            GameObject* b = runtime.createObject("Building");
            b->setLayer(kEnvironment);
            b->transform().setPosition({-95.0f + (i % 20) * 10.0f, 1.5f, -90.0f + (i / 20) * 20.0f});
            b->addComponent<BoxCollider>()->size = {4, 3, 4};
        }
        for (int i = 0; i < 100; ++i) {
            GameObject* t = runtime.createObject("Tank");
            t->setLayer(kPlayers);
            t->transform().setPosition({-90.0f + (i % 20) * 9.0f, 0.05f, -80.0f + (i / 20) * 20.0f});
            t->transform().setRotation(glm::angleAxis(float(i), glm::vec3(0, 1, 0)));
            auto* rb = t->addComponent<Rigidbody>();
            rb->mass = 10.0f;
            rb->freezeRotationX = rb->freezeRotationZ = true;
            auto* hull = t->addComponent<BoxCollider>();
            hull->size = {1.6f, 1.0f, 2.2f};
            hull->center = {0, 0.5f, 0};
            tanks.push_back(rb);
        }
        for (int i = 0; i < 50; ++i) {
            GameObject* s = runtime.createObject("Shell");
            s->setLayer(kShells);
            auto* rb = s->addComponent<Rigidbody>();
            rb->mass = 0.2f;
            auto* sphere = s->addComponent<SphereCollider>();
            sphere->radius = 0.15f;
            sphere->isTrigger = true;
            shellState.push_back(s->addComponent<ReloadingShell>());
            shells.push_back(rb);
            fire(i);
        }
        for (int i = 0; i < 50; ++i) step(); // settle onto the ground
    }

    void fire(int i) {
        std::uniform_real_distribution<float> place(-90.0f, 90.0f), heading(0.0f, 6.2831853f);
        float a = heading(random);
        shells[i]->setPositionAndRotation({place(random), 1.5f, place(random)}, glm::quat(1, 0, 0, 0));
        shells[i]->setVelocity({25.0f * std::cos(a), 2.0f, 25.0f * std::sin(a)});
        shellState[i]->hit = false;
    }

    // What the game's components do in their physics step: drive and turn the tanks, reload shells.
    void drive() {
        const glm::quat turn = glm::angleAxis(glm::radians(1.0f), glm::vec3(0, 1, 0));
        for (Rigidbody* rb : tanks) {
            glm::vec3 forward = rb->rotation() * glm::vec3(0, 0, 1);
            glm::vec3 v = rb->velocity();
            rb->setVelocity({forward.x * 6.0f, v.y, forward.z * 6.0f});
            rb->moveRotation(rb->rotation() * turn);
        }
        for (int i = 0; i < static_cast<int>(shells.size()); ++i) {
            glm::vec3 p = shells[i]->position();
            if (shellState[i]->hit || p.y < -2.0f || std::abs(p.x) > 100.0f || std::abs(p.z) > 100.0f) fire(i);
        }
    }

    void step() {
        drive();
        physics.physicsStep(kDt);
        physics.afterPhysicsStep();
    }
};

void BM_BattleStep(benchmark::State& state) {
    Battle battle;
    PhysicsSystem::Stats before = battle.physics.stats();
    for (auto _ : state) battle.step();
    PhysicsSystem::Stats after = battle.physics.stats();
    double steps = double(after.steps - before.steps);
    double total = (after.stepSeconds - before.stepSeconds) / steps;
    double bullet = (after.bulletSeconds - before.bulletSeconds) / steps;
    state.counters["step_us"] = total * 1e6;
    state.counters["bullet_us"] = bullet * 1e6;
    state.counters["ours_us"] = (total - bullet) * 1e6;
    state.counters["contacts_us"] = (after.contactSeconds - before.contactSeconds) / steps * 1e6;
    state.counters["overhead_pct"] = 100.0 * (total - bullet) / bullet;
    state.counters["bodies"] = double(after.bodiesInWorld);
    state.counters["teleports_per_step"] = double(after.teleports - before.teleports) / steps;
}
BENCHMARK(BM_BattleStep)->Unit(benchmark::kMicrosecond);

// Fixed step counts for instruction counting (valgrind --tool=callgrind): the difference of the
// two runs is the cost of the extra steps, without the scene's set-up.
void BM_BattleStepCounted(benchmark::State& state) { BM_BattleStep(state); }
BENCHMARK(BM_BattleStepCounted)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleStepCounted)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tb
