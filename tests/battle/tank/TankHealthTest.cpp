/*
 * Checks how shell blasts damage, push and kill tanks, using a full Runtime and PhysicsSystem with
 * prefabs parsed from the JSON strings below. The fixture's factories build tanks and shells; a
 * test then runs frames and sets off a blast, either by calling checkShellCollider itself or by
 * letting physics report a contact. Damage shows at once in the health and its bar, while the push
 * on a rigidbody needs a further physics step and the removal of a shell waits for the end of the
 * frame. Tests that let a shell die hold it through Ref, which turns false once the object is
 * gone.
 */
#include <gtest/gtest.h>

#include "TankTestKit.h"
#include "battle/ShellExplosion.h"
#include "battle/TankHealth.h"
#include "battle/TankShooting.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {
using namespace tanktest;

// The particle system sits on the root object, so a test can fetch it straight from the explosion
// instance.
const char* kExplosionJson = R"({"objects": [{"name": "TankExplosion", "components": [
    {"type": "ParticleSystem", "duration": 1.5}, {"type": "AudioSource"}]}]})";

// The collider is a trigger, so a contact is reported without the shell itself shoving the tank. A
// mask of -1 has every bit set and leaves no layer out. The effect lives on a child object, which
// lets it be detached from the shell; its 0.8 s duration is what the frame counts in the outliving
// test are based on.
const char* kShellJson = R"({"objects": [{"name": "Shell", "components": [
    {"type": "Rigidbody", "useGravity": false},
    {"type": "SphereCollider", "isTrigger": true, "radius": 0.2},
    {"type": "ShellExplosion", "m_TankMask": -1,
     "m_ExplosionParticles": "Shell/ShellExplosion#ParticleSystem",
     "m_ExplosionAudio": "Shell/ShellExplosion#AudioSource"}],
  "children": [{"name": "ShellExplosion", "components": [
    {"type": "ParticleSystem", "duration": 0.8}, {"type": "AudioSource"}]}]}]})";

class TankHealthTest : public ::testing::Test {
protected:
    Runtime runtime;
    PhysicsSystem physics;
    Asset<Prefab> explosion;
    Asset<Prefab> shell;

    TankHealthTest() {
        // The JSON names its components as strings, so the types are registered before any prefab
        // is made or instantiated.
        registerComponents();
        runtime.addSystem(&physics);
        explosion = prefabFrom(kExplosionJson, "Prefabs/TestTankExplosion");
        shell = prefabFrom(kShellJson, "Prefabs/TestShell");
    }
    // Members are destroyed in reverse order, physics before runtime, so the system is taken off
    // the runtime while both still exist.
    ~TankHealthTest() override { runtime.removeSystem(&physics); }

    // A tank with a health bar on its world-space canvas child "Canvas"; a gun only when named.
    TankHealth* makeTank(const std::string& name, glm::vec3 at, const char* gunName) {
        // Built inactive and then activated, as an instance of a template wakes with its fields set.
        GameObject* tank = runtime.createObject(name);
        tank->setActive(false);
        tank->transform().setPosition(at);
        auto* body = tank->addComponent<Rigidbody>();
        body->useGravity = false;
        tank->addComponent<BoxCollider>();
        // This name is what a blast's own name is compared with. A null gunName leaves the tank
        // with no gun and so nothing to match.
        if (gunName) tank->addComponent<TankShooting>()->tankName = gunName;
        GameObject* canvas = runtime.createObject("Canvas", tank);
        canvas->addComponent<Canvas>()->renderMode = Canvas::WorldSpace;
        GameObject* sliderObject = runtime.createObject("HealthSlider", canvas);
        auto* slider = sliderObject->addComponent<Slider>();
        // The range equals the full health of 100, so the slider's value reads directly as hit
        // points and the fill as their fraction: 25 points give 0.25.
        slider->minValue = 0.0f;
        slider->maxValue = 100.0f;
        GameObject* fill = runtime.createObject("Fill", sliderObject);
        auto* health = tank->addComponent<TankHealth>();
        health->m_Slider = slider;
        health->m_FillImage = fill->addComponent<Image>();
        health->m_ExplosionPrefab = explosion;
        tank->setActive(true);
        return health;
    }

    // The name is set after instantiation but before any frame runs, so it is in place when the
    // first contact can arrive.
    ShellExplosion* makeShell(glm::vec3 at, const std::string& name) {
        GameObject* s = runtime.instantiate(*shell, at, glm::quat(1, 0, 0, 0));
        auto* blast = s->getComponent<ShellExplosion>();
        blast->tankName = name;
        return blast;
    }
};

// The bar's colours are computed blends, hence a tolerance for each channel instead of exact
// equality.
void expectColour(const glm::vec4& actual, const glm::vec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i;
}

struct DamageCase {
    float distance;
    float damage;
};

TEST_F(TankHealthTest, DamageFallsOffLinearlyToZeroAtTheBlastRadius) {
    ShellExplosion* blast = makeShell({1, 2, 3}, "enemy");
    // The expected values follow 100 * (5 - distance) / 5, floored at zero: 2.5 gives 50 and 4.99
    // gives 0.2, while 7 would give -40 and must read 0 so that a far tank is never healed.
    const DamageCase cases[] = {{0.0f, 100.0f}, {1.0f, 80.0f}, {2.5f, 50.0f},
                                {4.99f, 0.2f},  {5.0f, 0.0f},  {7.0f, 0.0f}};
    for (const DamageCase& c : cases) {
        // The direction is normalized so that the offset has exactly the case's length. The shell
        // stands away from the origin, so a distance measured from the world's centre would fail
        // here.
        glm::vec3 target = glm::vec3(1, 2, 3) + glm::normalize(glm::vec3(1, 0, 1)) * c.distance;
        EXPECT_NEAR(blast->CalculateDamage(target), c.damage, 1e-3f) << c.distance;
    }
    // Both fields are read at the time of the call, so changing them on a live shell takes effect:
    // 40 * (10 - 2.5) / 10 = 30.
    blast->m_MaxDamage = 40.0f;
    blast->m_ExplosionRadius = 10.0f;
    EXPECT_NEAR(blast->CalculateDamage(glm::vec3(1, 2, 3) + glm::vec3(0, 0, 2.5f)), 30.0f, 1e-4f);
}

struct BarCase {
    float damage;
    float health;
    float fill;
    glm::vec4 colour;
    bool dead;
};

TEST_F(TankHealthTest, HealthBarFollowsTheHitPoints) {
    TankHealth* health = makeTank("Tank", {0, 0, 0}, "tank_0");
    runtime.frame(kDt);
    EXPECT_FLOAT_EQ(health->m_Slider->value(), 100.0f);
    expectColour(health->m_FillImage->color, {0, 1, 0, 1});
    EXPECT_TRUE(health->isNoDamage());

    // The rows build on each other, all hitting the same tank: 100 - 50 - 25 - 40 = -15, then -25.
    // The colour blends linearly from green to red with the lost fraction, so 25 points left give
    // 0.75 red and 0.25 green.
    const BarCase cases[] = {
        {0.0f, 100.0f, 1.0f, {0, 1, 0, 1}, false},
        {50.0f, 50.0f, 0.5f, {0.5f, 0.5f, 0, 1}, false},
        {25.0f, 25.0f, 0.25f, {0.75f, 0.25f, 0, 1}, false},
        {40.0f, -15.0f, 0.0f, {1, 0, 0, 1}, true}, // below zero: the bar shows empty
        {10.0f, -25.0f, 0.0f, {1, 0, 0, 1}, true}, // a dead tank only loses more
    };
    for (const BarCase& c : cases) {
        health->TakeDamage(c.damage);
        EXPECT_FLOAT_EQ(health->currentHealth(), c.health);
        // The stored health may go negative, but the slider stops at its minimum of zero.
        EXPECT_FLOAT_EQ(health->m_Slider->value(), std::max(c.health, 0.0f));
        EXPECT_FLOAT_EQ(health->m_FillImage->fillAmount, c.fill);
        expectColour(health->m_FillImage->color, c.colour);
        EXPECT_EQ(health->isDead(), c.dead);
        EXPECT_EQ(health->gameObject().activeSelf(), !c.dead);
    }
}

TEST_F(TankHealthTest, DeathPlaysTheTanksOwnExplosionOnceAndAResetRevivesIt) {
    TankHealth* health = makeTank("Tank", {0, 0, 0}, "enemy");
    runtime.frame(kDt);
    GameObject* boom = health->explosionInstance();
    ASSERT_NE(boom, nullptr);
    EXPECT_FALSE(boom->activeSelf()) << "made once on creation, kept inactive";
    // The explosion is a root object because a child of the tank would vanish with it when death
    // deactivates the tank.
    EXPECT_EQ(boom->transform().parent(), nullptr);

    // The tank leaves the place where it was created, so the position checked below can only have
    // been taken at the moment of death.
    health->gameObject().transform().setPosition({4, 0, 2});
    health->TakeDamage(100.0f);
    EXPECT_FLOAT_EQ(health->currentHealth(), 0.0f) << "exactly zero dies";
    EXPECT_FALSE(health->gameObject().activeSelf());
    EXPECT_TRUE(boom->activeSelf());
    EXPECT_EQ(boom->transform().position(), glm::vec3(4, 0, 2));
    EXPECT_TRUE(boom->getComponent<ParticleSystem>()->isPlaying());

    // Another hit on the dead tank, elsewhere: no second death explosion.
    health->gameObject().transform().setPosition({-9, 0, 0});
    health->TakeDamage(30.0f);
    EXPECT_EQ(boom->transform().position(), glm::vec3(4, 0, 2));

    // The slot's reset: deactivated and activated again.
    health->gameObject().setActive(true);
    // The health had sunk to 0 - 30 = -30; activation restores the full 100, the green bar and the
    // undamaged state together.
    EXPECT_FALSE(health->isDead());
    EXPECT_FLOAT_EQ(health->currentHealth(), 100.0f);
    EXPECT_TRUE(health->isNoDamage());
    expectColour(health->m_FillImage->color, {0, 1, 0, 1});
    // The second death happens where the tank was left, at (-9, 0, 0), and must move the existing
    // explosion there instead of making another.
    health->TakeDamage(120.0f);
    EXPECT_EQ(health->explosionInstance(), boom) << "the same explosion is reused";
    EXPECT_EQ(boom->transform().position(), glm::vec3(-9, 0, 0));
}

struct SparingCase {
    const char* shellName;
    bool playerHit;
    bool enemyHit;
};

TEST_F(TankHealthTest, ABlastSparesTanksWhoseGunHasTheShellsName) {
    const SparingCase cases[] = {{"tank_0", false, true}, {"enemy", true, false}, {"", true, true}};
    for (const SparingCase& c : cases) {
        TankHealth* player = makeTank("Player", {1.5f, 0, 0}, "tank_0");
        TankHealth* enemy = makeTank("Enemy", {-1.5f, 0, 0}, "enemy");
        TankHealth* flyer = makeTank("Helicopter", {0, 0, -2}, "enemy");
        // With no gun to match, this tank is hit in every case, which proves that the blast went
        // off even when others were spared.
        TankHealth* target = makeTank("Target", {0, 0, 2}, nullptr); // damageable, without a gun
        runtime.frame(kDt);
        ShellExplosion* blast = makeShell({0, 0, 0}, c.shellName);
        runtime.frame(kDt);

        // Detonates by hand. The null collider is enough because the blast finds its victims
        // around the shell's position, not through the collider it touched.
        blast->checkShellCollider(nullptr);
        EXPECT_EQ(!player->isNoDamage(), c.playerHit) << c.shellName;
        EXPECT_EQ(!enemy->isNoDamage(), c.enemyHit) << c.shellName;
        EXPECT_EQ(!flyer->isNoDamage(), c.enemyHit) << c.shellName;
        // The blast can still be asked for its damage because the shell is removed only at the end
        // of the frame. At distance 2 it deals 100 * (5 - 2) / 5 = 60, which leaves 40.
        EXPECT_FLOAT_EQ(target->currentHealth(), 100.0f - blast->CalculateDamage({0, 0, 2})) << c.shellName;
        if (c.enemyHit) {
            EXPECT_FLOAT_EQ(enemy->currentHealth(), 100.0f - blast->CalculateDamage({-1.5f, 0, 0}));
        }

        // The push acts at the next physics step, away from the blast.
        runtime.frame(GameTime::kFixedDeltaTime * 2);
        auto pushed = [](TankHealth* t) { return t->getComponent<Rigidbody>()->velocity(); };
        EXPECT_GT(pushed(target).z, 0.0f) << c.shellName;
        // Comparing the two booleans also checks the spared tank: it must not have been pushed
        // outward at all.
        EXPECT_EQ(pushed(player).x > 0.0f, c.playerHit) << c.shellName;
        EXPECT_EQ(pushed(enemy).x < 0.0f, c.enemyHit) << c.shellName;
        // Destruction is carried out by the frame that follows, so the next case's blast does not
        // meet these tanks.
        for (TankHealth* t : {player, enemy, flyer, target}) runtime.destroy(&t->gameObject());
        runtime.frame(kDt);
    }
}

// A tank whose box reaches into the blast while its centre lies on or outside the sphere is
// pushed away, and takes no damage.
TEST_F(TankHealthTest, ATankWhoseSideIsInTheBlastIsPushedButItsPositionDecidesTheDamage) {
    TankHealth* tank = makeTank("Enemy", {5.0f, 0, 0}, "enemy");
    // At 5.3 the centre lies beyond the radius of 5, where an unclamped falloff would be negative
    // and raise the health.
    TankHealth* outside = makeTank("Enemy3", {-5.3f, 0, 0}, "enemy");
    TankHealth* nearer = makeTank("Enemy2", {0, 0, 4.0f}, "enemy");
    runtime.frame(kDt);
    ShellExplosion* blast = makeShell({0, 0, 0}, "tank_0");
    runtime.frame(kDt);
    blast->checkShellCollider(nullptr);
    EXPECT_TRUE(tank->isNoDamage()) << "exactly 0 damage leaves it undamaged";
    EXPECT_TRUE(outside->isNoDamage());
    // The centre is 4 away, so the damage is 100 * (5 - 4) / 5 = 20.
    EXPECT_FLOAT_EQ(nearer->currentHealth(), 80.0f);
    runtime.frame(kDt); // the push acts at the next physics step
    EXPECT_GT(tank->getComponent<Rigidbody>()->velocity().x, 0.0f);
    EXPECT_LT(outside->getComponent<Rigidbody>()->velocity().x, 0.0f);
    EXPECT_GT(nearer->getComponent<Rigidbody>()->velocity().z, 0.0f);
}

TEST_F(TankHealthTest, TwoBlastsInOneFrameKillOnce) {
    TankHealth* tank = makeTank("Enemy", {0, 0, 0}, "enemy");
    runtime.frame(kDt);
    // Both shells touch the tank in the same physics step; each alone would take it below 0.
    ShellExplosion* first = makeShell({0, 0, 0.5f}, "tank_0");
    ShellExplosion* second = makeShell({0, 0, -0.5f}, "tank_0");
    // At half a unit from the centre each blast deals 150 * 4.5 / 5 = 135, more than the full
    // health.
    first->m_MaxDamage = second->m_MaxDamage = 150.0f;
    Ref<GameObject> firstShell(&first->gameObject()), secondShell(&second->gameObject());
    // A single fixed step, so that both contacts fall into the same one.
    runtime.frame(GameTime::kFixedDeltaTime);
    EXPECT_FALSE(firstShell);
    EXPECT_FALSE(secondShell);
    EXPECT_TRUE(tank->isDead());
    // Only the sign is checked, so the test holds whether or not the second blast still subtracts
    // from a tank already dead.
    EXPECT_LE(tank->currentHealth(), 0.0f);
    EXPECT_TRUE(tank->explosionInstance()->activeSelf());
    EXPECT_EQ(tank->explosionInstance()->transform().position(), glm::vec3(0, 0, 0));
}

TEST_F(TankHealthTest, TheBlastOutlivesTheShellForItsOwnDuration) {
    ShellExplosion* blast = makeShell({0, 1, 0}, "enemy");
    runtime.frame(kDt);
    Ref<GameObject> shellObject(&blast->gameObject());
    // Taken before the detonation, as the path from the shell to its effect ends when the shell is
    // destroyed.
    Ref<GameObject> effect(&blast->m_ExplosionParticles->gameObject());
    blast->checkShellCollider(nullptr);
    runtime.frame(kDt);
    EXPECT_FALSE(shellObject) << "the shell is gone at the end of the frame";
    ASSERT_TRUE(effect);
    // Being detached is what keeps the effect alive, since destroying the shell would take its
    // children along.
    EXPECT_EQ(effect->transform().parent(), nullptr);
    EXPECT_EQ(effect->transform().position(), glm::vec3(0, 1, 0));
    EXPECT_TRUE(effect->getComponent<ParticleSystem>()->isPlaying());
    for (int i = 0; i < 40; ++i) runtime.frame(kDt); // 0.67 s of the 0.8 s
    EXPECT_TRUE(effect);
    // Brings the total to 53 frames since the blast, about 0.88 s and past the 0.8 s duration.
    for (int i = 0; i < 12; ++i) runtime.frame(kDt);
    EXPECT_FALSE(effect);
}

TEST_F(TankHealthTest, AShellThatTouchesNothingVanishesAfterItsLifeTimeWithoutABlast) {
    TankHealth* tank = makeTank("Player", {0, 0, 0}, "tank_0");
    // Without gravity the shell hangs 50 units above the tank and never reaches it.
    ShellExplosion* blast = makeShell({0, 50, 0}, "enemy");
    Ref<GameObject> shellObject(&blast->gameObject());
    Ref<GameObject> effect(&blast->m_ExplosionParticles->gameObject());
    Ref<ParticleSystem> particles(blast->m_ExplosionParticles.get());
    for (int i = 0; i < 114; ++i) runtime.frame(kDt); // 1.9 s
    EXPECT_TRUE(shellObject);
    EXPECT_FALSE(particles->isPlaying());
    // Now at 126 frames or 2.1 s, so the life time must end between 1.9 s and here.
    for (int i = 0; i < 12; ++i) runtime.frame(kDt);
    EXPECT_FALSE(shellObject);
    EXPECT_FALSE(effect) << "the effect went with the shell, never played";
    EXPECT_TRUE(tank->isNoDamage());
}

TEST_F(TankHealthTest, AFlyingShellDetonatesOnItsFirstTriggerContact) {
    TankHealth* enemy = makeTank("Enemy", {0, 0, 6}, "enemy");
    runtime.frame(kDt);
    ShellExplosion* blast = makeShell({0, 0, 0}, "tank_0");
    blast->getComponent<Rigidbody>()->setVelocity({0, 0, 20});
    Ref<GameObject> shellObject(&blast->gameObject());
    // At 20 units per second the 6 units take about 0.3 s, or 18 frames. The limit of 30 keeps a
    // shell that never detonates from looping forever.
    for (int i = 0; i < 30 && shellObject; ++i) runtime.frame(kDt);
    EXPECT_FALSE(shellObject);
    EXPECT_FALSE(enemy->isNoDamage());
    // The shell goes off at the near side of the box, short of the centre, so the damage stays
    // below the full 100.
    EXPECT_GT(enemy->currentHealth(), 0.0f);
}

} // namespace
} // namespace tb
