#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"

namespace tb::test {
namespace {

using ::testing::ElementsAre;
using OverlapSphereTest = PhysicsFixture;

TEST_F(OverlapSphereTest, MaskSelectsLayersAndResultsKeepTheOrderCollidersWereAdded) {
    box(object("Wall", {1, 0, 0}, kEnvironment), glm::vec3(1));
    GameObject* tank = object("Tank", {0, 0, 1}, kPlayers);
    body(tank, false);
    box(tank, glm::vec3(1));
    sphere(object("Shell", {-1, 0, 0}, kShells), 0.2f, true);
    box(object("Far", {0, 0, 30}, kPlayers), glm::vec3(1));

    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 2.0f)), ElementsAre("Wall", "Tank", "Shell"));
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 2.0f, 1 << kPlayers)), ElementsAre("Tank"));
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 2.0f, Physics::layerMask({"Shells", "Environment"}))),
                ElementsAre("Wall", "Shell"));
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 2.0f, 1 << kTriggers).empty());
    steps(3); // the same after the body has been simulated
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 2.0f)), ElementsAre("Wall", "Tank", "Shell"));
}

// Query sphere of radius 1 at the origin; each shape sits on the +x axis at `gap` beyond the
// distance where its surface touches the sphere.
struct BoundaryCase {
    const char* shape;
    float gap;
    bool found;
};

class OverlapBoundaryTest : public PhysicsFixture, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(OverlapBoundaryTest, ATouchingShapeCountsAndOneJustBeyondDoesNot) {
    const BoundaryCase& c = GetParam();
    std::string shape = c.shape;
    GameObject* o = object("Target", {0, 0, 0});
    float extent = 0.0f;
    if (shape == "box") {
        box(o, {1.0f, 4.0f, 4.0f});
        extent = 0.5f;
    } else if (shape == "sphere") {
        sphere(o, 0.5f);
        extent = 0.5f;
    } else if (shape == "capsule-x") {
        auto* cap = o->addComponent<CapsuleCollider>();
        cap->radius = 0.25f;
        cap->height = 2.0f;
        cap->direction = 0;
        extent = 1.0f;
    } else if (shape == "capsule-y") {
        auto* cap = o->addComponent<CapsuleCollider>();
        cap->radius = 0.25f;
        cap->height = 2.0f;
        extent = 0.25f;
    } else if (shape == "offset-box") { // the collider's centre is offset from its object
        auto* b = box(o, glm::vec3(1.0f));
        b->center = {-2.0f, 0, 0};
        extent = 0.5f + 2.0f;
    } else if (shape == "scaled-box") { // the object's scale grows the box
        box(o, glm::vec3(1.0f));
        o->transform().setLocalScale({2, 2, 2});
        extent = 1.0f;
    } else if (shape == "body-box") { // a collider on a child of a body
        body(o, false);
        GameObject* part = object("Part", {0, 0, 0}, 0, o);
        box(part, glm::vec3(1.0f));
        extent = 0.5f;
    }
    o->transform().setPosition({1.0f + extent + c.gap, 0, 0});
    bool found = !Physics::overlapSphere({0, 0, 0}, 1.0f).empty();
    EXPECT_EQ(found, c.found) << shape << " gap " << c.gap;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapBoundaryTest,
    ::testing::Values(BoundaryCase{"box", 0.0f, true}, BoundaryCase{"box", 1e-3f, false},
                      BoundaryCase{"box", -0.2f, true}, BoundaryCase{"sphere", 0.0f, true},
                      BoundaryCase{"sphere", 1e-3f, false}, BoundaryCase{"capsule-x", 0.0f, true},
                      BoundaryCase{"capsule-x", 1e-3f, false}, BoundaryCase{"capsule-y", 0.0f, true},
                      BoundaryCase{"capsule-y", 1e-3f, false}, BoundaryCase{"offset-box", 0.0f, true},
                      BoundaryCase{"offset-box", 1e-3f, false}, BoundaryCase{"scaled-box", 0.0f, true},
                      BoundaryCase{"scaled-box", 1e-3f, false}, BoundaryCase{"body-box", 0.0f, true},
                      BoundaryCase{"body-box", 1e-3f, false}));

TEST_F(OverlapSphereTest, UsesTheExactShapeNotItsBounds) {
    // The box's corner region overlaps the sphere's bounding box but the box lies outside the sphere.
    box(object("Corner", {1.3f, 1.3f, 0}), glm::vec3(1.0f));
    // A box turned 45 degrees: its corner reaches 0.707 towards the sphere.
    GameObject* turned = object("Turned", {0, 0, 1.75f});
    turned->transform().setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    box(turned, glm::vec3(1.0f));
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    turned->transform().setPosition({0, 0, 1.6f});
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Turned"));
}

TEST_F(OverlapSphereTest, InactiveObjectsAndDisabledCollidersAreNotFound) {
    GameObject* wall = object("Wall", {1, 0, 0});
    BoxCollider* wallBox = box(wall, glm::vec3(1));
    GameObject* tank = object("Tank", {0, 0, 0}, kPlayers);
    body(tank, false);
    box(tank, glm::vec3(1));
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 2.0f)), ElementsAre("Wall", "Tank"));

    tank->setActive(false);
    wallBox->setEnabled(false);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 2.0f).empty());
    steps(1);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 2.0f).empty());

    // Back in the world, each counts as added again: now the tank comes first.
    tank->setActive(true);
    wallBox->setEnabled(true);
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 2.0f)), ElementsAre("Tank", "Wall"));
}

TEST_F(OverlapSphereTest, StaticCollidersMovedByCodeAreFoundWhereTheyNowAre) {
    GameObject* crate = object("Crate", {10, 0, 0});
    box(crate, glm::vec3(1));
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    crate->transform().setPosition({1.2f, 0, 0});
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Crate"));
    steps(1);
    crate->transform().setPosition({-10, 0, 0});
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    EXPECT_THAT(names(Physics::overlapSphere({-10, 0, 0}, 1.0f)), ElementsAre("Crate"));
}

TEST_F(OverlapSphereTest, WithoutAPhysicsSystemNothingIsFoundAndNothingBreaks) {
    physics.reset();
    GameObject* tank = object("Tank", {0, 0, 0});
    Rigidbody* rb = body(tank);
    box(tank, glm::vec3(1));
    rb->addForce({0, 100, 0});
    rb->setVelocity({1, 0, 0});
    steps(2);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 5.0f).empty());
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(tank->transform().position(), glm::vec3(0.0f));
    rb->movePosition({1, 2, 3}); // moves the transform: nothing simulates it
    EXPECT_EQ(tank->transform().position(), glm::vec3(1, 2, 3));
}

// A collider on a child takes its world scale from the chain above it; a parent scaled after many
// unchanged steps still grows (and shrinks) the child's shape.
TEST_F(OverlapSphereTest, AChildColliderFollowsItsParentsScaleAfterManyStillSteps) {
    GameObject* crate = object("Crate", {2.0f, 0, 0});
    GameObject* part = object("Part", {0, 0, 0}, 0, crate);
    box(part, glm::vec3(1.0f)); // its face 1.5 from the query's centre
    steps(30);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    crate->transform().setLocalScale({3, 3, 3}); // the face comes to 0.5
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Part"));
    steps(30);
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Part"));
    crate->transform().setLocalScale({1, 1, 1});
    steps(1);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
}


// A shape edited after many unchanged steps, by each of the ways its shape can change, reaches the
// world at once. Each crate starts at x = 2 clear of the query sphere (radius 1 at the origin) and
// is edited so it reaches into it; alone or as the collider of a body.
struct ShapeEditCase {
    const char* name;
    void (*build)(GameObject&);
    void (*edit)(GameObject&);
};
void PrintTo(const ShapeEditCase& c, std::ostream* os) { *os << c.name; }

class ShapeEditTest : public PhysicsFixture, public ::testing::WithParamInterface<std::tuple<ShapeEditCase, bool>> {};

void boxOfOne(GameObject& o) { o.addComponent<BoxCollider>(); }

const ShapeEditCase kShapeEdits[] = {
    {"BoxSize", boxOfOne, [](GameObject& o) { o.getComponent<BoxCollider>()->size = glm::vec3(3.0f); }},
    {"BoxCenter", boxOfOne, [](GameObject& o) { o.getComponent<BoxCollider>()->center = {-1.0f, 0, 0}; }},
    {"SphereRadius", [](GameObject& o) { o.addComponent<SphereCollider>(); },
     [](GameObject& o) { o.getComponent<SphereCollider>()->radius = 1.5f; }},
    {"CapsuleHeight",
     [](GameObject& o) {
         auto* c = o.addComponent<CapsuleCollider>();
         c->direction = 0;
         c->height = 1.0f;
     },
     [](GameObject& o) { o.getComponent<CapsuleCollider>()->height = 3.0f; }},
    {"CapsuleDirection",
     [](GameObject& o) {
         auto* c = o.addComponent<CapsuleCollider>();
         c->direction = 1;
         c->height = 3.0f;
     },
     [](GameObject& o) { o.getComponent<CapsuleCollider>()->direction = 0; }},
    {"OwnScale", boxOfOne, [](GameObject& o) { o.transform().setLocalScale(glm::vec3(3.0f)); }},
    {"NewScaledParent", boxOfOne,
     [](GameObject& o) {
         // The holder at x = -4 scaled 3 puts the crate's local x of 2 back at x = 2, three times the size.
         GameObject* holder = Runtime::current().createObject("Holder");
         holder->transform().setLocalPosition({-4.0f, 0, 0});
         holder->transform().setLocalScale(glm::vec3(3.0f));
         o.transform().setParent(&holder->transform(), false);
     }},
};

TEST_P(ShapeEditTest, AShapeEditedAfterManyStillStepsReachesTheWorld) {
    const auto& [c, onBody] = GetParam();
    GameObject* crate = object("Crate", {2.0f, 0, 0});
    if (onBody) body(crate, false, true);
    c.build(*crate);
    steps(30);
    ASSERT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    c.edit(*crate);
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Crate"));
    steps(30);
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Crate"));
}

INSTANTIATE_TEST_SUITE_P(Edits, ShapeEditTest, ::testing::Combine(::testing::ValuesIn(kShapeEdits), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OnABody" : "Alone");
                         });

// A layer set after many steps moves the collider into the other layer's queries; a trigger flag
// cleared makes a floor that a falling crate passed through hold the next one.
TEST_F(OverlapSphereTest, ALayerOrTriggerFlagSetAfterManyStillStepsReachesTheWorld) {
    GameObject* wall = object("Wall", {0, 0, 0}, kEnvironment);
    box(wall, glm::vec3(1.0f));
    steps(30);
    ASSERT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f, 1 << kPlayers).empty());
    wall->setLayer(kPlayers);
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f, 1 << kPlayers)), ElementsAre("Wall"));

    GameObject* floor = object("Floor", {0, -10.5f, 0}, kEnvironment);
    BoxCollider* floorBox = box(floor, {20, 1, 20}, true);
    GameObject* first = object("First", {5, -8, 0});
    body(first);
    box(first, glm::vec3(1.0f));
    steps(60); // two seconds: through the trigger floor and on down
    EXPECT_LT(first->transform().position().y, -12.0f);
    floorBox->isTrigger = false;
    GameObject* second = object("Second", {-5, -8, 0});
    body(second);
    box(second, glm::vec3(1.0f));
    steps(60);
    EXPECT_NEAR(second->transform().position().y, -9.5f, 0.1f);
}


// Scenery two levels down a still tree, moved after many steps by whichever transform of its chain:
// the shape follows at once, and a move of a sibling's branch leaves it where it was.
TEST_F(OverlapSphereTest, SceneryMovedThroughAnyTransformOfItsTreeFollowsAtOnce) {
    GameObject* scenery = object("Scenery", {0, 0, 0});
    GameObject* grove = object("Grove", {0, 0, 0}, 0, scenery);
    GameObject* other = object("Other", {0, 0, 30}, 0, scenery);
    GameObject* crate = object("Crate", {4, 0, 0}, 0, grove);
    box(crate, glm::vec3(1.0f));
    box(other, glm::vec3(1.0f));
    steps(30);
    ASSERT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    other->transform().setLocalPosition({0, 0, 20});
    steps(30);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    grove->transform().setLocalPosition({-3, 0, 0});
    EXPECT_THAT(names(Physics::overlapSphere({0, 0, 0}, 1.0f)), ElementsAre("Crate"));
    steps(30);
    scenery->transform().setLocalPosition({10, 0, 0});
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, 1.0f).empty());
    EXPECT_THAT(names(Physics::overlapSphere({11, 0, 0}, 1.0f)), ElementsAre("Crate"));
    crate->transform().setLocalPosition({-4, 0, 0});
    EXPECT_THAT(names(Physics::overlapSphere({3, 0, 0}, 1.0f)), ElementsAre("Crate"));
}

} // namespace
} // namespace tb::test
