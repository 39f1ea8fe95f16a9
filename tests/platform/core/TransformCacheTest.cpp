// Remembered local and world matrices, world rotations and type answers: every change up a transform's chain shows at once,
// and a component found by any of its types is the one dynamic_cast would find.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/KeptComponent.h"
#include "platform/core/Runtime.h"

namespace tb {
namespace {

// The local and world matrices worked out from the local values alone, nothing remembered.
glm::mat4 composedLocal(const Transform& t) {
    // The product is translation times rotation times scale, so a point is scaled first, then
    // turned, then moved. The tests compare with exact float equality, so even a regrouping that
    // is equal on paper could fail by a last bit.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition());
    m *= glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}
// Walks from the transform to its root, multiplying each parent's rotation on the left: a leaf
// under mid under root gives root * (mid * leaf). Scales play no part. Float products depend on
// their grouping, so a fold started from the root could differ in the last bits.
glm::quat foldedRotation(const Transform& t) {
    glm::quat q = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}
// Same walk as foldedRotation, with whole matrices, so a parent's scale and rotation also act on
// the offsets of what hangs below it.
glm::mat4 foldedWorld(const Transform& t) {
    glm::mat4 m = composedLocal(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) m = composedLocal(*p) * m;
    return m;
}

// The cases build on each other: each change starts from the tree the one before left behind.
// "That parent moves" touches the leaf only because the leaf was hung under `other` just before,
// so the order of the table matters.
TEST(TransformCache, EveryChangeUpTheChainShowsInTheWorldValues) {
    Runtime runtime;
    GameObject* root = runtime.createObject("Root");
    GameObject* mid = runtime.createObject("Mid", root);
    GameObject* leaf = runtime.createObject("Leaf", mid);
    GameObject* other = runtime.createObject("Other");
    other->transform().setPosition({-7.0f, 0.0f, 2.0f});
    leaf->transform().setLocalPosition({1.0f, 2.0f, 3.0f});
    Transform& r = root->transform();
    Transform& m = mid->transform();
    Transform& l = leaf->transform();
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"root moved", [&] { r.setLocalPosition({4.0f, 0.0f, -1.0f}); }},
        {"root turned", [&] { r.setLocalRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))); }},
        {"root scaled", [&] { r.setLocalScale({2.0f, 1.0f, 0.5f}); }},
        {"root turned by angles", [&] { r.setLocalEulerAngles({0.0f, 30.0f, 10.0f}); }},
        {"middle placed in the world", [&] { m.setPosition({3.0f, 1.0f, 1.0f}); }},
        {"middle turned in the world", [&] { m.setRotation(glm::angleAxis(-0.4f, glm::vec3(1, 0, 0))); }},
        {"middle turned locally", [&] { m.rotate({0.0f, 45.0f, 0.0f}); }},
        {"middle looks at a point", [&] { m.lookAt({10.0f, 0.0f, 10.0f}); }},
        {"leaf moves to another parent", [&] { l.setParent(&other->transform()); }},
        {"that parent moves", [&] { other->transform().setPosition({0.0f, 5.0f, 0.0f}); }},
        {"leaf back under the middle, keeping its place", [&] { l.setParent(&m, true); }},
        {"middle becomes a root", [&] { m.setParent(nullptr); }},
    };
    // The reads at the top of the loop fill what a transform may remember. Without them the checks
    // below could be the first to work a value out, and a stale one would go unnoticed.
    for (const Case& c : cases) {
        (void)l.localToWorldMatrix(); // remembered before the change
        (void)l.worldToLocalMatrix();
        (void)other->transform().localMatrix();
        (void)l.rotation();
        const std::uint64_t before = l.worldStamp();
        c.change();
        // The leaf's own stamp has to rise although most cases change one of its ancestors, and
        // also when it is re-parented keeping its place.
        EXPECT_GT(l.worldStamp(), before) << c.name;
        for (const Transform* t : {&r, &m, &l, &other->transform()})
            EXPECT_EQ(t->localMatrix(), composedLocal(*t)) << c.name;
        EXPECT_EQ(l.localToWorldMatrix(), foldedWorld(l)) << c.name;
        EXPECT_EQ(l.rotation(), foldedRotation(l)) << c.name;
        EXPECT_EQ(l.worldToLocalMatrix(), glm::inverse(foldedWorld(l))) << c.name;
        // The expected position is the parent's world matrix applied to the local position, as a
        // point with w = 1 so that the parent's translation counts. A transform without a parent
        // has its local position as it stands, with no arithmetic to round it.
        const glm::vec3 expected = l.parent() ? glm::vec3(foldedWorld(*l.parent()) * glm::vec4(l.localPosition(), 1.0f))
                                              : l.localPosition();
        EXPECT_EQ(l.position(), expected) << c.name;
        const glm::vec3 p(5.0f, -2.0f, 1.0f);
        EXPECT_EQ(l.inverseTransformPoint(p), glm::vec3(glm::inverse(foldedWorld(l)) * glm::vec4(p, 1.0f))) << c.name;
    }
    // A change elsewhere leaves the leaf's world alone.
    const std::uint64_t stamp = l.worldStamp();
    // `other` was the leaf's parent for two cases, but the leaf has since gone back under the
    // middle, so moving it must no longer reach the leaf.
    other->transform().setPosition({9.0f, 9.0f, 9.0f});
    EXPECT_EQ(l.worldStamp(), stamp);
}

// A crew laying its gun tries depressions one after another and keeps the muzzle's pose from the
// try it ends on: a transform turned back to a rotation it had gives that time's world values
// again, bit for bit, whatever was remembered in between.
TEST(TransformCache, AChildTurnedBackGivesItsEarlierWorldPoseBitForBit) {
    Runtime runtime;
    GameObject* hull = runtime.createObject("Hull");
    GameObject* turret = runtime.createObject("Turret", hull);
    GameObject* gun = runtime.createObject("Gun", turret);
    GameObject* muzzle = runtime.createObject("Muzzle", gun);
    hull->transform().setPosition({3.25f, 0.5f, -7.75f});
    hull->transform().setRotation(glm::angleAxis(2.3f, glm::vec3(0, 1, 0)));
    turret->transform().setLocalPosition({0.0f, 1.1f, -0.2f});
    turret->transform().setLocalRotation(glm::angleAxis(-0.6f, glm::vec3(0, 1, 0)));
    gun->transform().setLocalPosition({0.0f, 0.3f, 0.4f});
    muzzle->transform().setLocalPosition({0.0f, 0.0f, 2.15f});
    muzzle->transform().setLocalRotation(glm::angleAxis(glm::radians(-4.0f), glm::vec3(1, 0, 0)));
    // Taken once, so every try turns from the same start. Turning from the current rotation
    // instead would add up rounding, and the same angle would not give the same bits twice.
    const glm::quat rest = gun->transform().localRotation();
    auto lower = [&](float degrees) {
        gun->transform().setLocalRotation(rest * glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)));
    };
    struct Pose {
        glm::vec3 at, direction;
    };
    auto poseNow = [&] { return Pose{muzzle->transform().position(), muzzle->transform().forward()}; };
    // Compares bytes because == takes 0.0 and -0.0 for equal. A vec3 is three floats with no
    // padding between them, so no stray bytes are compared.
    auto sameBits = [](const glm::vec3& a, const glm::vec3& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // After the level try, the angles close in as a halving search does: 30, down 15 to 15, down
    // 7.5 to 7.5, up 3.75 to 11.25, down 1.875 to 9.375.
    const float tries[] = {0.0f, 30.0f, 15.0f, 7.5f, 11.25f, 9.375f};
    std::vector<Pose> seen;
    for (float degrees : tries) {
        lower(degrees);
        seen.push_back(poseNow());
    }
    // Back to each one in another order, asking in between for what the cache would keep.
    for (int i = static_cast<int>(std::size(tries)) - 1; i >= 0; --i) {
        lower(tries[i]);
        (void)gun->transform().localToWorldMatrix();
        (void)turret->transform().rotation();
        const Pose again = poseNow();
        EXPECT_TRUE(sameBits(again.at, seen[static_cast<size_t>(i)].at)) << tries[i];
        EXPECT_TRUE(sameBits(again.direction, seen[static_cast<size_t>(i)].direction)) << tries[i];
    }
    // The chain above the gun moving makes it another pose.
    hull->transform().setPosition({3.5f, 0.5f, -7.75f});
    lower(tries[0]);
    EXPECT_FALSE(sameBits(poseNow().at, seen[0].at));
}

class Shape : public Component {};
class Round : public Shape {};
class Ball : public Round {};
class Label : public Component {};
class Pressable {
public:
    // Pressable is no Component, so a lookup for it has to go by the real type of the object, not
    // by the chain of Component bases.
    virtual ~Pressable() = default;
};
// The Pressable part is a second base and usually lies at another address than the Component part.
// A lookup must hand out the adjusted pointer, not the component's address under another type.
class Knob : public Round, public Pressable {};

TEST(ComponentLookup, EveryTypeOfAComponentFindsIt) {
    Runtime runtime;
    GameObject* a = runtime.createObject("A");
    auto* label = a->addComponent<Label>();
    auto* ball = a->addComponent<Ball>();
    GameObject* b = runtime.createObject("B");
    auto* knob = b->addComponent<Knob>();
    auto* shape = b->addComponent<Shape>();
    for (int round = 0; round < 2; ++round) { // the second round answers from what was remembered
        SCOPED_TRACE(round);
        EXPECT_EQ(a->getComponent<Label>(), label);
        // The label was added first but is no Shape, so the lookup has to pass over it to the
        // ball.
        EXPECT_EQ(a->getComponent<Shape>(), ball);
        EXPECT_EQ(a->getComponent<Round>(), ball);
        EXPECT_EQ(a->getComponent<Ball>(), ball);
        // Misses are asked for in both rounds too: a remembered "not found" must stay null.
        EXPECT_EQ(a->getComponent<Knob>(), nullptr);
        EXPECT_EQ(a->getComponent<Pressable>(), nullptr);
        EXPECT_EQ(a->getComponents<Component>().size(), 2u);
        EXPECT_EQ(b->getComponent<Round>(), knob);
        EXPECT_EQ(b->getComponent<Pressable>(), dynamic_cast<Pressable*>(knob));
        EXPECT_EQ(b->getComponent<Ball>(), nullptr);
        // Both count as shapes, and the list keeps the order in which they were added.
        EXPECT_EQ(b->getComponents<Shape>(), (std::vector<Shape*>{knob, shape}));
        EXPECT_EQ(runtime.findComponent<Knob>(), knob);
    }
}

// Gathered lists of components hold while nothing comes, goes or changes activation.
TEST(ComponentLookup, TheStructureStampMovesWithEveryChangeOfTheTree) {
    Runtime runtime;
    GameObject* root = runtime.createObject("Root");
    GameObject* child = runtime.createObject("Child", root);
    auto* ball = child->addComponent<Ball>();
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a component added", [&] { root->addComponent<Label>(); }},
        {"an object switched off", [&] { child->setActive(false); }},
        {"and on again", [&] { child->setActive(true); }},
        {"an object re-parented", [&] { child->transform().setParent(nullptr); }},
        {"an object made", [&] { runtime.createObject("More", root); }},
        {"a component destroyed", [&] {
             // A frame runs after the destroy, so that the removal has been carried out when the
             // stamp is compared.
             runtime.destroy(ball);
             runtime.frame(0.01f);
         }},
        {"an object destroyed", [&] {
             runtime.destroy(child);
             runtime.frame(0.01f);
         }},
    };
    // The order matters here as well: the ball sits on the child, so it is destroyed before the
    // child is.
    for (const Case& c : cases) {
        const std::uint64_t before = GameObject::structureStamp();
        c.change();
        // Only a difference is asked for, not a rise, so users should compare the stamp for
        // equality.
        EXPECT_NE(GameObject::structureStamp(), before) << c.name;
    }
    // Moving an object and running a frame leave the stamp alone, so a gathered list can be kept
    // over ordinary frames.
    const std::uint64_t quiet = GameObject::structureStamp();
    root->transform().setPosition({1.0f, 2.0f, 3.0f});
    runtime.frame(0.01f);
    EXPECT_EQ(GameObject::structureStamp(), quiet);
}

// A kept component answers for the object asked about, and never with one that has gone.
TEST(ComponentLookup, AKeptComponentFollowsTheObjectAndItsComponents) {
    Runtime runtime;
    GameObject* a = runtime.createObject("A");
    GameObject* b = runtime.createObject("B");
    auto* ballA = a->addComponent<Ball>();
    KeptComponent<Ball> kept;
    EXPECT_EQ(kept.of(a), ballA);
    // The answer kept for `a` must not be given for `b`; this miss is then itself out of date once
    // `b` gets a ball below.
    EXPECT_EQ(kept.of(b), nullptr) << "another object is looked at afresh";
    EXPECT_EQ(kept.of(nullptr), nullptr);
    auto* ballB = b->addComponent<Ball>();
    EXPECT_EQ(kept.of(b), ballB) << "a component added since is found";
    // The ball destroyed is the one just handed out, so the keeper is holding it when it goes.
    runtime.destroy(ballB);
    runtime.frame(0.01f);
    EXPECT_EQ(kept.of(b), nullptr) << "a destroyed component is not handed out";
    EXPECT_EQ(kept.of(a), ballA);
}

} // namespace
} // namespace tb
