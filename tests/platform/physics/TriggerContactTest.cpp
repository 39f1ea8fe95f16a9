/*
 * Counts trigger contacts with recorder components while objects are moved in, out and past each
 * other. A contact is expected once per meeting, on both objects, and again only after the pair
 * has parted or one side was deactivated. The tests also fix which pairs count (a trigger, a rigid
 * body, and layers that collide) and which object hears of a child's collider. Handlers that
 * throw, deactivate or destroy their object during the call have to leave the delivery to others
 * intact.
 */
#include "PhysicsFixture.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace tb::test {
namespace {

using TriggerContactTest = PhysicsFixture;

// A static trigger volume at the origin and a kinematic tank that code moves in and out of it.
struct VolumeScene {
    GameObject* volume;
    GameObject* tank;
    ContactRecorder* volumeLog;
    ContactRecorder* tankLog;
};

class TriggerVolumeTest : public PhysicsFixture {
protected:
    // The tank starts far outside at x = 10. The volume reaches 1 from the origin and the tank's
    // half width is 0.5, so they touch when the tank's x lies within -1.5 to 1.5. Gravity is off
    // so that a dynamic tank also stays level with the volume.
    VolumeScene build(bool tankKinematic) {
        VolumeScene s;
        s.volume = object("Volume", {0, 0, 0}, kTriggers);
        box(s.volume, {2, 2, 2}, true);
        s.volumeLog = s.volume->addComponent<ContactRecorder>();
        s.tank = object("Tank", {10, 0, 0}, kPlayers);
        body(s.tank, false, tankKinematic);
        box(s.tank, glm::vec3(1));
        s.tankLog = s.tank->addComponent<ContactRecorder>();
        return s;
    }
};

// A contact handler that throws, as a defended volume with a wrong mission number does.
class FailingContact : public Component {
public:
    void onTriggerEnter(Collider*) override { throw std::out_of_range("mission catalog index 98 out of range 0..5"); }
};

TEST_F(TriggerVolumeTest, AContactHandlerThatThrowsIsDisabledAndTheOthersStillHearTheContact) {
    VolumeScene s = build(true);
    auto* failing = s.volume->addComponent<FailingContact>();
    // With one recorder before the failing component and one after it, the test sees both that
    // earlier calls happened and that the exception does not end the round.
    auto* later = s.volume->addComponent<ContactRecorder>(); // after the failing one on the same object
    LogCapture log;
    s.tank->transform().setPosition({1.4f, 0, 0});
    steps(3);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Volume#FailingContact failed in onTriggerEnter: mission "
                                                    "catalog index 98 out of range 0..5; the component is disabled"});
    EXPECT_FALSE(failing->enabled());
    EXPECT_EQ(s.volumeLog->count(), 1);
    EXPECT_EQ(later->count(), 1);
    EXPECT_EQ(s.tankLog->count(), 1);
    // The next contact reaches the others only.
    s.tank->transform().setPosition({10, 0, 0});
    steps(3);
    s.tank->transform().setPosition({1.4f, 0, 0});
    steps(3);
    EXPECT_EQ(later->count(), 2);
    // Still the single line from the first contact: a disabled component is not called again and
    // so cannot log a second failure.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TriggerVolumeTest, FirstContactReportsOnceToBothObjectsAndAgainAfterSeparating) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        VolumeScene s = build(kinematic);
        steps(2);
        EXPECT_EQ(s.volumeLog->count(), 0);

        s.tank->transform().setPosition({1.4f, 0, 0}); // overlaps the volume's face at x = 1
        steps(5);
        ASSERT_EQ(s.volumeLog->count(), 1);
        ASSERT_EQ(s.tankLog->count(), 1);
        EXPECT_EQ(s.volumeLog->others[0].get(), s.tank->getComponent<BoxCollider>());
        EXPECT_EQ(s.tankLog->others[0].get(), s.volume->getComponent<BoxCollider>());

        s.tank->transform().setPosition({0.2f, 0, 0}); // deeper inside: the same contact
        steps(2);
        EXPECT_EQ(s.volumeLog->count(), 1);

        s.tank->transform().setPosition({10, 0, 0});
        steps(2);
        s.tank->transform().setPosition({-1.4f, 0, 0});
        steps(2);
        EXPECT_EQ(s.volumeLog->count(), 2);
        EXPECT_EQ(s.tankLog->count(), 2);
        // The next round builds at the same places. A volume left behind would report to the new
        // tank as well and spoil its count.
        runtime->destroy(s.volume);
        runtime->destroy(s.tank);
        steps(1);
    }
}

TEST_F(TriggerVolumeTest, TouchingFacesCountAndAGapDoesNot) {
    VolumeScene s = build(true);
    // The tank's side is at 1.51 - 0.5 = 1.01, which leaves a gap of 0.01 to the face at 1. At 1.5
    // the two faces meet exactly, and that already counts.
    s.tank->transform().setPosition({1.51f, 0, 0});
    steps(2);
    EXPECT_EQ(s.volumeLog->count(), 0);
    s.tank->transform().setPosition({1.5f, 0, 0});
    steps(1);
    EXPECT_EQ(s.volumeLog->count(), 1);
}

TEST_F(TriggerVolumeTest, KinematicBodyMovedByMovePositionEntersTheVolume) {
    VolumeScene s = build(true);
    Rigidbody* rb = s.tank->getComponent<Rigidbody>();
    // From x = 10 it takes 34 steps of 0.25 to reach 1.5, so the limit of 40 ends the loop if no
    // contact comes. The position check below allows about one step of delay.
    for (int i = 0; i < 40 && s.volumeLog->count() == 0; ++i) {
        rb->movePosition(rb->position() + glm::vec3(-0.25f, 0, 0));
        steps(1);
    }
    EXPECT_EQ(s.volumeLog->count(), 1);
    EXPECT_NEAR(s.tank->transform().position().x, 1.5f, 0.26f);
}

TEST_F(TriggerVolumeTest, DeactivatedBodiesMakeNoContactsAndComeBackAsNewContacts) {
    VolumeScene s = build(true);
    s.tank->transform().setPosition({1.0f, 0, 0});
    steps(1);
    ASSERT_EQ(s.volumeLog->count(), 1);
    s.tank->setActive(false);
    steps(3);
    EXPECT_EQ(s.volumeLog->count(), 1);
    // The tank is moved while inactive but stays inside the volume, so the contact counted after
    // reactivation comes from the return alone and not from crossing the face.
    s.tank->transform().setPosition({0.5f, 0, 0});
    steps(1);
    EXPECT_EQ(s.volumeLog->count(), 1);
    s.tank->setActive(true);
    steps(1);
    EXPECT_EQ(s.volumeLog->count(), 2);
    EXPECT_EQ(s.tankLog->count(), 2);
}

TEST_F(TriggerContactTest, APairNeedsATriggerAndARigidBody) {
    // Two static colliders, one a trigger: no body, no contact.
    GameObject* a = object("StaticTrigger", {0, 0, 0});
    box(a, glm::vec3(2), true);
    auto* aLog = a->addComponent<ContactRecorder>();
    GameObject* b = object("StaticWall", {0.5f, 0, 0});
    box(b, glm::vec3(2));
    // A body touching a solid wall: no trigger, no contact.
    GameObject* c = object("Crate", {0, 5, 0});
    body(c, false);
    box(c, glm::vec3(1));
    auto* cLog = c->addComponent<ContactRecorder>();
    GameObject* d = object("Wall", {0, 5.9f, 0});
    // The crate's top is at 5.5 and the wall's bottom at 5.4, so they really overlap and the count
    // of 0 is not due to a miss.
    box(d, glm::vec3(1));
    steps(3);
    EXPECT_EQ(aLog->count(), 0);
    EXPECT_EQ(cLog->count(), 0);
}

TEST_F(TriggerContactTest, ShellTriggerFallingOntoTheGroundReportsTheGround) {
    GameObject* g = ground();
    auto* groundLog = g->addComponent<ContactRecorder>();
    GameObject* shell = object("Shell", {0, 1, 0}, kShells);
    body(shell);
    sphere(shell, 0.1f, true);
    auto* shellLog = shell->addComponent<ContactRecorder>();
    // At about 0.4 per step the shell cannot skip the floor, which is 1 thick. After ten steps it
    // is near y = -3.2, having passed right through, and the contact must still have been reported
    // only once.
    shell->getComponent<Rigidbody>()->setVelocity({0, -20, 0});
    steps(10);
    ASSERT_EQ(shellLog->count(), 1);
    EXPECT_EQ(shellLog->others[0]->gameObject().name(), "Ground");
    EXPECT_EQ(groundLog->count(), 1);
    // A trigger has no collision response: the shell has fallen into the ground.
    EXPECT_LT(shell->transform().position().y, 0.0f);
}

TEST_F(TriggerContactTest, LayersThatDoNotCollideMakeNoContacts) {
    // Shells ignore each other; a shell and a tank do meet.
    std::vector<ContactRecorder*> logs;
    std::vector<GameObject*> shells;
    for (int i = 0; i < 2; ++i) {
        // The centres are 0.1 apart and the radii 0.3, so the shells overlap from the start and
        // only their layer keeps them from meeting.
        GameObject* s = object("Shell" + std::to_string(i), {i * 0.1f, 0, 0}, kShells);
        body(s, false);
        sphere(s, 0.3f, true);
        logs.push_back(s->addComponent<ContactRecorder>());
        shells.push_back(s);
    }
    steps(3);
    EXPECT_EQ(logs[0]->count(), 0);
    EXPECT_EQ(logs[1]->count(), 0);
    shells[1]->setLayer(kPlayers);
    // Nothing moves here. The changed layer alone has to turn an overlap that was ignored until
    // now into a new contact for both.
    steps(1);
    EXPECT_EQ(logs[0]->count(), 1);
    EXPECT_EQ(logs[1]->count(), 1);
}

TEST_F(TriggerContactTest, AFlyerThatIsOnlyATriggerReachesATargetVolume) {
    // An animated flyer: a kinematic body whose only collider is a trigger, moved by its transform.
    GameObject* target = object("Target", {0, 10, 0}, kTriggers);
    box(target, {4, 4, 4}, true);
    auto* targetLog = target->addComponent<ContactRecorder>();
    GameObject* flyer = object("Helicopter", {-20, 10, 0}, kPlayers);
    body(flyer, false, true);
    sphere(flyer, 1.0f, true);
    auto* flyerLog = flyer->addComponent<ContactRecorder>();
    int stepsToArrive = 0;
    // The flyer needs 34 steps of 0.5 to get from -20 to -3; the limit of 100 keeps a missing
    // contact from looping forever.
    while (targetLog->count() == 0 && stepsToArrive < 100) {
        flyer->transform().setPosition(flyer->transform().position() + glm::vec3(0.5f, 0, 0));
        steps(1);
        ++stepsToArrive;
    }
    EXPECT_EQ(targetLog->count(), 1);
    EXPECT_EQ(flyerLog->count(), 1);
    EXPECT_NEAR(flyer->transform().position().x, -3.0f, 0.5f); // sphere of 1 meets the face at x = -2
}

TEST_F(TriggerContactTest, ChildColliderReportsToItsOwnObject) {
    GameObject* tank = object("Tank", {0, 0, 0}, kPlayers);
    body(tank, false, true);
    box(tank, glm::vec3(1));
    auto* tankLog = tank->addComponent<ContactRecorder>();
    GameObject* sensor = object("Sensor", {3, 0, 0}, kPlayers, tank);
    sphere(sensor, 0.5f, true);
    auto* sensorLog = sensor->addComponent<ContactRecorder>();
    EXPECT_EQ(sensor->getComponent<Collider>()->attachedRigidbody(), tank->getComponent<Rigidbody>());

    GameObject* post = object("Post", {3.9f, 0, 0}, kEnvironment);
    // The post's near face is at 3.4 and the sensor reaches 3.5, while the tank's own box ends at
    // 0.5. Only the child can touch it.
    box(post, glm::vec3(1));
    auto* postLog = post->addComponent<ContactRecorder>();
    steps(2);
    ASSERT_EQ(sensorLog->count(), 1);
    EXPECT_EQ(sensorLog->others[0]->gameObject().name(), "Post");
    EXPECT_EQ(postLog->count(), 1);
    EXPECT_EQ(postLog->others[0]->gameObject().name(), "Sensor");
    EXPECT_EQ(tankLog->count(), 0); // the tank's own box does not touch the post

    // The sensor follows the tank when it turns: half a turn puts it at x = -3.
    tank->transform().setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    steps(2);
    // Turning took the sensor away from the post, which adds no call. It also ends the old
    // contact, so meeting the post again at x = -3.9 counts as a second one.
    EXPECT_EQ(sensorLog->count(), 1);
    post->transform().setPosition({-3.9f, 0, 0});
    steps(2);
    EXPECT_EQ(sensorLog->count(), 2);
}

TEST_F(TriggerContactTest, AnObjectDeactivatedWhileHandlingGetsNoFurtherCalls) {
    GameObject* mine = object("Mine", {0, 0, 0}, kTriggers);
    box(mine, glm::vec3(4), true);
    auto* mineLog = mine->addComponent<ContactRecorder>();
    mineLog->deactivateOnContact = true;
    auto* second = mine->addComponent<ContactRecorder>(); // a second component on the same object
    std::vector<ContactRecorder*> tankLogs;
    // The tanks stand at x = -1, 0 and 1, well inside a volume that reaches 2 each way, so three
    // contacts fall due in the same step. The first one deactivates the mine, and its recorder
    // must not hear of the other two.
    for (int i = 0; i < 3; ++i) {
        GameObject* tank = object("Tank" + std::to_string(i), {float(i) - 1.0f, 0, 0}, kPlayers);
        body(tank, false, true);
        box(tank, glm::vec3(0.5f));
        tankLogs.push_back(tank->addComponent<ContactRecorder>());
    }
    steps(1);
    EXPECT_EQ(mineLog->count(), 1);
    EXPECT_EQ(second->count(), 0);                                    // its object went inactive before its turn
    for (ContactRecorder* log : tankLogs) EXPECT_EQ(log->count(), 1); // each tank still hears of its contact
    EXPECT_FALSE(mine->activeInHierarchy());
}

TEST_F(TriggerContactTest, DestroyingInTheHandlerIsSafe) {
    ground();
    std::vector<ContactRecorder*> logs;
    for (int i = 0; i < 5; ++i) {
        // At height 0.05 with a radius of 0.1 each shell already reaches into the floor, so the
        // five handlers destroy their objects during the first steps, while contacts are being
        // delivered.
        GameObject* shell = object("Shell" + std::to_string(i), {float(i), 0.05f, 0}, kShells);
        body(shell);
        sphere(shell, 0.1f, true);
        auto* log = shell->addComponent<ContactRecorder>();
        log->destroyOnContact = true;
    }
    steps(3);
    EXPECT_EQ(runtime->find("Shell0"), nullptr);
    EXPECT_EQ(runtime->find("Shell4"), nullptr);
    // The ground is still there but has no rigid body, so it does not add to this count.
    EXPECT_EQ(physics->stats().bodiesInWorld, 0u);
    // Two more steps run after the removals, so a leftover reference to a destroyed shell would
    // have a chance to show itself.
    steps(2);
}

} // namespace
} // namespace tb::test
