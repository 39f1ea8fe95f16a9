/*
 * Drives a Runtime frame by frame and compares what components and systems did with the exact
 * order expected. Probe components append "label.step" strings to one shared log, and a test
 * empties that log between actions, so each expectation covers only what happened since the last
 * emptying. Object references, sequences, scene files and transforms are instead checked by
 * reading state after a chosen number of frames. Frame lengths are picked so that the number of
 * fixed steps and the game time reached can be worked out by hand, and a frame of length 0 runs a
 * frame without fixed steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPaths.h"

#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneFile.h"

namespace tb {
namespace {

// Shared by the probe components and systems in this namespace and kept outside the fixture, so it
// outlives a single test. Entries from different objects land in one list, which is what lets a
// test check their order relative to each other.
std::vector<std::string> g_calls;

// Records every life step as "name.step".
class Recorder : public Component {
public:
    std::string label = "r";
    // Makes awake() switch off its own object, to test a cascade that is interrupted from inside.
    bool deactivateOwnerInAwake = false;
    // Object to switch on during the next update. It is cleared after use, so the activation
    // happens once and later updates only log.
    Ref<GameObject> activateOnUpdate;

    void describe(FieldVisitor& f) override { f.field("label", label); }
    void awake() override {
        g_calls.push_back(label + ".awake");
        if (deactivateOwnerInAwake) gameObject().setActive(false);
    }
    void onEnable() override { g_calls.push_back(label + ".enable"); }
    void start() override { g_calls.push_back(label + ".start"); }
    void fixedUpdate() override { g_calls.push_back(label + ".fixed"); }
    void update() override {
        g_calls.push_back(label + ".update");
        if (activateOnUpdate) {
            activateOnUpdate->setActive(true);
            activateOnUpdate = nullptr;
        }
    }
    void lateUpdate() override { g_calls.push_back(label + ".late"); }
    void onDisable() override { g_calls.push_back(label + ".disable"); }
    void onDestroy() override { g_calls.push_back(label + ".destroy"); }
};

// Points at another object and component of its own template.
class Linker : public Component {
public:
    // The three reference fields cover the forms a scene file can state: an object, a component on
    // an object, and a list of objects. The plain number beside them shows that ordinary values
    // are copied too.
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    std::vector<Ref<GameObject>> list;
    float speed = 1.0f;
    void describe(FieldVisitor& f) override {
        f.field("target", target);
        f.field("recorder", recorder);
        f.field("list", list);
        f.field("speed", speed);
    }
};

// Rests after each update it is told to, until woken.
class Sleeper : public Recorder {
public:
    // Stays set until the test clears it, so a woken sleeper with this flag runs one update and
    // then rests again.
    bool restAfterUpdate = false;
    void update() override {
        // Logs before resting, so the frame in which the component goes to rest still shows its
        // update.
        Recorder::update();
        if (restAfterUpdate) rest();
    }
    void wakeUp() { wake(); }
};

// Gives every test a fresh Runtime and an empty log. SetUp runs before each test, so the same
// component types are registered repeatedly within one process.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // Registration is what lets "type": "Recorder" in a scene file find the class. Sleeper,
        // Waiter and Nester are only ever added from code and are not registered.
        ComponentRegistry::add<Recorder>();
        ComponentRegistry::add<Linker>();
    }
    Runtime runtime;

    // The label is assigned after addComponent returns, so anything logged while the component is
    // being added carries the default "r". Tests that need the right name on awake and enable
    // switch the object off first.
    Recorder* addRecorder(GameObject* o, const std::string& label) {
        auto* r = o->addComponent<Recorder>();
        r->label = label;
        return r;
    }
    // Hands over the log and leaves it empty in one move, so nothing is counted twice by
    // successive expectations.
    std::vector<std::string> take() { return std::exchange(g_calls, {}); }
};

using Calls = std::vector<std::string>;

TEST_F(RuntimeTest, LifeStepOrderThroughActivationAndDeactivation) {
    // Built inactive: nothing runs until the object is activated.
    GameObject* parent = runtime.createObject("Parent");
    // Switched off before any component is added; otherwise awake and enable would run during the
    // setup instead of in the first case below.
    parent->setActive(false);
    GameObject* child = runtime.createObject("Child", parent);
    auto* p = addRecorder(parent, "p");
    p->label = "p";
    g_calls.clear();
    addRecorder(child, "c");
    EXPECT_EQ(take(), Calls{}) << "components on inactive objects do not wake";

    struct Case {
        const char* what;
        std::function<void()> act;
        Calls expected;
    };
    // The cases form one story: each starts from the state the previous one left, so they cannot
    // be reordered or run alone. For example, the component p is disabled halfway through and
    // stays so until the end.
    std::vector<Case> cases = {
        {"activate the parent wakes parent then child",
         [&] { parent->setActive(true); },
         {"p.awake", "p.enable", "c.awake", "c.enable"}},
        {"first frame: start, then steps",
         [&] { runtime.frame(0.02f); },
         {"p.start", "c.start", "p.fixed", "c.fixed", "p.update", "c.update", "p.late", "c.late"}},
        {"deactivate the parent cascades", [&] { parent->setActive(false); }, {"p.disable", "c.disable"}},
        {"no steps while inactive", [&] { runtime.frame(0.02f); }, {}},
        {"reactivation: enable only, no second awake or start",
         [&] { parent->setActive(true); },
         {"p.enable", "c.enable"}},
        {"disable a component", [&] { p->setEnabled(false); }, {"p.disable"}},
        {"a disabled component gets no steps", [&] { runtime.frame(0.02f); }, {"c.fixed", "c.update", "c.late"}},
        {"child inactive itself stays asleep when parent toggles",
         [&] {
             // Only the child's own switch-off is logged. The parent's component is already
             // disabled, so toggling the parent logs nothing for it, and the child stays asleep
             // because its own flag is now off.
             child->setActive(false);
             parent->setActive(false);
             parent->setActive(true);
         },
         {"c.disable"}},
        {"destroy at end of frame",
         [&] {
             // Neither component is enabled by now, so no disable step precedes the destroy steps.
             // The parent's is logged before the child's.
             runtime.destroy(parent);
             runtime.frame(0.0f);
         },
         {"p.destroy", "c.destroy"}},
    };
    for (auto& c : cases) {
        c.act();
        EXPECT_EQ(take(), c.expected) << c.what;
    }
}

// A resting component misses its per-frame calls and, woken, is called in its old place again.
TEST_F(RuntimeTest, ARestingComponentKeepsItsPlaceInTheFrameOrder) {
    // A frame of 0.01 is half a fixed step, so fixed calls turn up in some frames and not in
    // others. Keeping only update and late makes the result the same for every frame and also
    // drops start and enable.
    auto frameCalls = [&] { // the update and late calls of one frame
        runtime.frame(0.01f);
        Calls calls;
        for (const std::string& c : take())
            if (c.ends_with(".update") || c.ends_with(".late")) calls.push_back(c);
        return calls;
    };
    GameObject* o = runtime.createObject("O");
    addRecorder(o, "a");
    auto* sleeper = o->addComponent<Sleeper>();
    sleeper->label = "s";
    addRecorder(o, "b");
    // Gets the first frame, with its start calls, out of the way before the order is checked.
    frameCalls();
    sleeper->restAfterUpdate = true;
    // The sleeper's update is there but its late call is not: resting takes effect within the same
    // frame, not from the next one.
    EXPECT_EQ(frameCalls(), (Calls{"a.update", "s.update", "b.update", "a.late", "b.late"})) << "rests at once";
    EXPECT_EQ(frameCalls(), (Calls{"a.update", "b.update", "a.late", "b.late"})) << "resting";

    addRecorder(runtime.createObject("Late"), "c"); // joins the lists after the resting one
    sleeper->restAfterUpdate = false;
    sleeper->wakeUp();
    // The sleeper is back between a and b although c joined while it rested, so waking must
    // restore the old position and not append.
    EXPECT_EQ(frameCalls(), (Calls{"a.update", "s.update", "b.update", "c.update", "a.late", "s.late", "b.late",
                                   "c.late"}));

    // Switched off while resting, it runs again when switched back on (at the end, as any
    // re-enabled component); so it does when the run's look changes, as it may have rested on
    // nobody drawing it.
    struct Case {
        const char* name;
        std::function<void()> wakeBy;
    };
    // The order of the cases matters: re-enabling moves the sleeper behind c, and the two drawing
    // cases then expect it to be still there.
    const Case cases[] = {{"re-enabled", [&] { sleeper->setEnabled(false), sleeper->setEnabled(true); }},
                          {"drawn no longer", [&] { runtime.setDrawn(false); }},
                          {"drawn again", [&] { runtime.setDrawn(true); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sleeper->restAfterUpdate = true;
        frameCalls();
        // Six calls are the update and late of a, b and c, with nothing from the sleeper.
        EXPECT_EQ(frameCalls().size(), 6u) << "resting";
        c.wakeBy();
        take();
        // Seven calls: the sleeper updates last and, with restAfterUpdate still set, rests again
        // before the late calls, so "s.late" is missing.
        EXPECT_EQ(frameCalls(), (Calls{"a.update", "b.update", "c.update", "s.update", "a.late", "b.late", "c.late"}));
    }
}

TEST_F(RuntimeTest, ComponentDisabledBeforeItsFirstFrameNeverStartsUntilEnabled) {
    GameObject* o = runtime.createObject("O");
    auto* r = addRecorder(o, "r");
    r->setEnabled(false);
    // Drops what adding and disabling logged, so the next expectation sees the frame alone.
    take();
    runtime.frame(0.02f);
    EXPECT_EQ(take(), Calls{});
    r->setEnabled(true);
    runtime.frame(0.0f);
    // No awake here, as that ran before the component was disabled. Start was held back until the
    // first frame in which the component is enabled, and the zero-length frame brings no fixed
    // step.
    EXPECT_EQ(take(), (Calls{"r.enable", "r.start", "r.update", "r.late"}));
}

// Both objects are off while their recorders are added, so awake and enable are logged with the
// right labels and at the moment of activation.
TEST_F(RuntimeTest, ObjectActivatedDuringAnotherUpdateStartsNextFrame) {
    GameObject* a = runtime.createObject("A");
    GameObject* b = runtime.createObject("B");
    a->setActive(false);
    b->setActive(false);
    auto* ra = addRecorder(a, "a");
    addRecorder(b, "b");
    ra->activateOnUpdate = b;
    a->setActive(true);
    runtime.frame(0.0f);
    // b's awake and enable run inside a's update, at the moment of the setActive call. b then gets
    // neither start, update nor late in this frame.
    EXPECT_EQ(take(), (Calls{"a.awake", "a.enable", "a.start", "a.update", "b.awake", "b.enable", "a.late"}));
    runtime.frame(0.0f);
    // b's start comes before any update of the frame, even that of a, which is ahead of it in the
    // order.
    EXPECT_EQ(take(), (Calls{"b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(RuntimeTest, AwakeThatDeactivatesItsObjectStopsTheCascade) {
    GameObject* o = runtime.createObject("O");
    o->setActive(false);
    auto* first = addRecorder(o, "first");
    first->deactivateOwnerInAwake = true;
    addRecorder(o, "second");
    o->setActive(true);
    // After the first awake the object is off, so the first component is not enabled and the
    // second does not even wake. A cascade has to check the active state again after each
    // callback.
    EXPECT_EQ(take(), Calls{"first.awake"});
    EXPECT_FALSE(o->activeInHierarchy());
}

TEST_F(RuntimeTest, DestructionDuringUpdateAndReferencesGoingNone) {
    GameObject* o = runtime.createObject("Doomed");
    GameObject* child = runtime.createObject("Child", o);
    auto* r = addRecorder(child, "r");
    // These references must turn empty when their targets are destroyed, not dangle, so they can
    // be tested after the frame without touching the dead objects.
    Ref<GameObject> ref(o);
    Ref<Recorder> compRef(r);
    runtime.destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    take();
    runtime.frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    // Lookup by name must forget the object as well, not only the references.
    EXPECT_EQ(runtime.find("Doomed"), nullptr);
    // The destroyed child still had its steps in that frame, then was disabled and destroyed.
    EXPECT_EQ(take(), (Calls{"r.start", "r.fixed", "r.update", "r.late", "r.disable", "r.destroy"}));
}

// The delay is 1 second of game time. 49 frames of 0.02 reach 0.98, a hundred paused frames add
// nothing, and one more running frame brings the total to 1 and removes the object.
TEST_F(RuntimeTest, DelayedDestructionWaitsInGameTime) {
    GameObject* o = runtime.createObject("Later");
    Ref<GameObject> ref(o);
    runtime.destroy(o, 1.0f);
    for (int i = 0; i < 49; ++i) runtime.frame(0.02f);
    EXPECT_TRUE(ref);
    runtime.time().timeScale = 0.0f;
    for (int i = 0; i < 100; ++i) runtime.frame(0.02f);
    EXPECT_TRUE(ref) << "paused time does not count";
    runtime.time().timeScale = 1.0f;
    runtime.frame(0.02f);
    EXPECT_FALSE(ref);
}

// Counts how far its sequences got. The counters are members, so the test can read them between
// frames while the sequences are suspended.
class Waiter : public Component {
public:
    int secondsDone = 0;
    int pollsDone = 0;
    int polls = 0;
    bool flag = false;
    Sequence waitSeconds(float s) {
        co_await WaitSeconds{s};
        ++secondsDone;
    }
    Sequence waitFlag() {
        // The condition reads members through the captured pointer each time it is polled, so it
        // depends on the component staying alive while the sequence waits. The poll count shows
        // whether it is evaluated at all during a pause.
        co_await WaitUntil{[this] {
            ++polls;
            return flag;
        }};
        ++pollsDone;
    }
    // Adds to the same counter as the sequence it waits for, so a full run raises secondsDone by 2
    // and an interrupted one leaves it lower.
    Sequence parentWaitsForChild() {
        co_await waitSeconds(0.1f);
        ++secondsDone;
    }
};

TEST_F(RuntimeTest, TimeScaleZeroFreezesGameTimeWaitsButNotPolling) {
    GameObject* o = runtime.createObject("W");
    auto* w = o->addComponent<Waiter>();
    w->startSequence(w->waitSeconds(0.5f));
    w->startSequence(w->waitFlag());
    // Game time reaches 0.25 of the 0.5 seconds waited for. A quarter is exact in binary, which is
    // why the time can be compared for equality after the pause.
    runtime.frame(0.25f);
    runtime.time().timeScale = 0.0f;
    // These frames would add 3 seconds if the pause were ignored, far more than the wait still
    // needs.
    for (int i = 0; i < 30; ++i) runtime.frame(0.1f);
    EXPECT_EQ(w->secondsDone, 0);
    EXPECT_EQ(runtime.time().time, 0.25);
    int pollsBefore = w->polls;
    w->flag = true;
    runtime.frame(0.1f);
    EXPECT_EQ(w->pollsDone, 1) << "polling waits run while paused";
    EXPECT_GT(w->polls, pollsBefore);
    runtime.time().timeScale = 1.0f;
    // 0.25 + 0.2 = 0.45 is still short of 0.5; the next 0.05 completes the wait. The paused frames
    // therefore contributed nothing.
    runtime.frame(0.2f);
    EXPECT_EQ(w->secondsDone, 0);
    runtime.frame(0.05f);
    EXPECT_EQ(w->secondsDone, 1);
}

TEST_F(RuntimeTest, SequencesEndWithTheirOwnerAndOnDeactivation) {
    GameObject* o = runtime.createObject("W");
    auto* w = o->addComponent<Waiter>();
    w->startSequence(w->waitSeconds(0.1f));
    w->startSequence(w->parentWaitsForChild());
    // Switching the object back on must not resume the sequences: 20 frames of 0.02 give 0.4
    // seconds, well past their 0.1, and the counter stays at 0.
    o->setActive(false);
    o->setActive(true);
    for (int i = 0; i < 20; ++i) runtime.frame(0.02f);
    EXPECT_EQ(w->secondsDone, 0) << "deactivation ended both";
    w->startSequence(w->parentWaitsForChild());
    for (int i = 0; i < 20; ++i) runtime.frame(0.02f);
    EXPECT_EQ(w->secondsDone, 2) << "nested sequence ran, then its parent";
    w->startSequence(w->waitSeconds(0.1f));
    runtime.destroy(o);
    runtime.frame(0.2f);
    // The runtime must also let go of the sequences of a destroyed owner, so none may be left in
    // its count.
    EXPECT_EQ(runtime.liveSequenceCount(), 0u);
}

// Records the frame in which the inner and the outer sequence finish, so that the test can tell an
// immediate hand-back from one that comes a frame late. The value -1 means not finished.
class Nester : public Component {
public:
    bool childDone = false;
    bool parentDone = false;
    long parentDoneFrame = -1;
    long childDoneFrame = -1;
    Sequence child() {
        co_await WaitSeconds{0.1f};
        childDone = true;
        childDoneFrame = Time::frameCount();
    }
    Sequence parent() {
        co_await child();
        parentDone = true;
        parentDoneFrame = Time::frameCount();
    }
};

TEST_F(RuntimeTest, NestedSequencesHandBackInTheSameFrameAndStopWithTheirParent) {
    GameObject* o = runtime.createObject("N");
    auto* n = o->addComponent<Nester>();
    n->startSequence(n->parent());
    for (int i = 0; i < 10; ++i) runtime.frame(0.02f);
    ASSERT_TRUE(n->parentDone);
    // The outer sequence continues in the very frame its inner one ends. Resuming it on the next
    // frame would make the two numbers differ by one.
    EXPECT_EQ(n->parentDoneFrame, n->childDoneFrame);

    auto* m = o->addComponent<Nester>();
    // The id belongs to the outer sequence. One frame lets it reach the inner wait, so the stop
    // arrives while only the inner sequence is waiting on time.
    SequenceId id = m->startSequence(m->parent());
    runtime.frame(0.02f);
    m->stopSequence(id);
    for (int i = 0; i < 10; ++i) runtime.frame(0.02f);
    EXPECT_FALSE(m->childDone) << "the nested sequence stopped with its parent";
    EXPECT_FALSE(m->parentDone);
}

// Steps are 0.02 of scaled time. Sixty frames of 1/60 make 1 second and 50 steps; ten frames of
// 0.02 at half speed make 0.1 and 5 steps; scale 0 gives none. One frame of a full second yields
// 16 steps and not 50, so a single long frame catches up only to a limit.
TEST_F(RuntimeTest, FixedStepCountFollowsScaledTime) {
    struct Case {
        float dt, scale;
        int frames, steps;
    };
    for (Case c : {Case{1.0f / 60, 1.0f, 60, 50}, Case{0.02f, 1.0f, 10, 10}, Case{0.02f, 0.5f, 10, 5},
                   Case{0.02f, 0.0f, 10, 0}, Case{1.0f, 1.0f, 1, 16}}) {
        GameObject* o = runtime.createObject("F");
        auto* r = addRecorder(o, "f");
        runtime.time().timeScale = c.scale;
        // A zero-length frame gets the start call done without a fixed step, and the log is
        // emptied before counting begins.
        runtime.frame(0.0f);
        take();
        for (int i = 0; i < c.frames; ++i) runtime.frame(c.dt);
        auto calls = take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "f.fixed"), c.steps) << c.dt << " x" << c.scale;
        r->setEnabled(false);
        // All cases share one runtime, so each cleans up after itself: the frame below carries out
        // the destruction, and the normal time scale and an empty log are handed to the next case.
        runtime.destroy(o);
        runtime.time().timeScale = 1.0f;
        runtime.frame(0.0f);
        take();
    }
}

// Paths in the file start at the template's root, and "#Recorder" after a path picks a component
// on that object. Each instance must have such references pointing at its own objects, neither at
// the prototype nor at another instance.
TEST_F(RuntimeTest, TemplateInstancesRemapInternalReferences) {
    nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Tank", "components": [{"type": "Linker", "target": "Tank/Turret",
          "recorder": "Tank/Turret#Recorder", "list": ["Tank", "Tank/Turret"], "speed": 3.5}],
       "children": [{"name": "Turret", "position": [0, 1, 0],
          "components": [{"type": "Recorder", "label": "turret"}]}]}]})");
    SceneFile::Loaded loaded;
    std::string error;
    ASSERT_TRUE(SceneFile::build(doc, "test.json", loaded, error)) << error;
    Prefab prefab;
    // The prefab takes over the built objects, and instances are made from them afterwards. The
    // loaded result is moved from and not used again.
    prefab.adopt(std::move(loaded.objects), "Prefabs/Test");

    // The quaternion's first argument is w, so this is no rotation, and the turret's world
    // position is simply the instance position plus its local (0, 1, 0).
    GameObject* a = runtime.instantiate(prefab, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    GameObject* b = runtime.instantiate(prefab, {20, 0, 0}, glm::quat(1, 0, 0, 0));
    for (GameObject* inst : {a, b}) {
        auto* link = inst->getComponent<Linker>();
        GameObject* turret = &inst->transform().child(0)->gameObject();
        EXPECT_EQ(link->target.get(), turret);
        EXPECT_EQ(link->recorder.get(), turret->getComponent<Recorder>());
        ASSERT_EQ(link->list.size(), 2u);
        EXPECT_EQ(link->list[0].get(), inst);
        EXPECT_EQ(link->list[1].get(), turret);
        EXPECT_FLOAT_EQ(link->speed, 3.5f);
        EXPECT_FLOAT_EQ(turret->transform().position().y, 1.0f);
    }
    EXPECT_FLOAT_EQ(b->transform().child(0)->position().x, 20.0f);
    // One awake and enable for each instance and nothing more: neither building the file nor
    // adopting its objects woke the prototype's recorder.
    EXPECT_EQ(take(), (Calls{"turret.awake", "turret.enable", "turret.awake", "turret.enable"}));
    EXPECT_FALSE(prefab.root().activeInHierarchy()) << "prototypes never live";
}

TEST_F(RuntimeTest, BadFilesNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The messages have the shape file, object path, Type.field, reason, which leads an author
    // straight to the entry. 1e39 and -1e300 are valid JSON numbers but exceed the largest float,
    // about 3.4e38, so they must be rejected and not turned into infinity.
    Case cases[] = {
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Linker", "speed": "fast"}]}]}]})",
         "bad.json: A/B: Linker.speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: A: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "target": "A/Missing"}]}]})",
         "bad.json: A: Linker.target: no object at \"A/Missing\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "recorder": "A"}]}]})",
         "bad.json: A: Linker.recorder: \"A\" has no Recorder"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "sped": 2}]}]})",
         "bad.json: A: Linker.sped: unknown field"},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "bad.json: A: layer must be 0..31"},
        {R"({"objects": [{"template": "Prefabs/DoesNotExist"}]})", "Prefabs/DoesNotExist.json: file not found"},
        {R"({"things": []})", "bad.json: expected {\"objects\": [...]}"},
        // Numbers a float cannot hold, and a layer that is not a whole number.
        {R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         "bad.json: A: \"position\" needs 3 numbers within the float range"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "speed": -1e300}]}]})",
         "bad.json: A: Linker.speed: number out of range"},
        {R"({"objects": [{"name": "A", "layer": 1e30}]})", "bad.json: A: bad value for \"layer\""},
    };
    for (auto& c : cases) {
        SceneFile::Loaded loaded;
        std::string error;
        EXPECT_FALSE(SceneFile::build(nlohmann::json::parse(c.json), "bad.json", loaded, error));
        // Looks for the message as a part of the error, so the text may have more around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(RuntimeTest, SceneThatCannotLoadLeavesTheCurrentOneRunning) {
    LogCapture log;
    GameObject* keep = runtime.createObject("Current");
    runtime.loadScene("Scenes/NoSuchScene");
    runtime.frame(0.02f);
    // Compares the pointer and not just the name: the same object must have survived, not a
    // rebuilt one.
    EXPECT_EQ(runtime.find("Current"), keep);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("ERROR: cannot load scene Scenes/NoSuchScene"), std::string::npos);
}

TEST_F(RuntimeTest, OnlyPlainSceneNamesLoad) {
    LogCapture log;
    // In turn: another folder, a way out of the folder through "..", an empty name, and a
    // subfolder.
    for (const char* path : {"Prefabs/Tank", "Scenes/../Prefabs/EnemyTank", "Scenes/", "Scenes/a/b"}) {
        EXPECT_FALSE(runtime.loadSceneNow(path)) << path;
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(),
                  "ERROR: cannot load scene " + std::string(path) + ": a scene is Scenes/ followed by a plain name");
    }
}

// The parent sits at (5, 0, 0) and is turned 90 degrees, so the child at world (5, 0, 3) gets the
// local position (-3, 0, 0). Its world position must not move when it is attached or detached; the
// small tolerance allows for rounding in the rotation.
TEST_F(RuntimeTest, TransformHierarchyKeepsWorldPoseOnReparent) {
    GameObject* parent = runtime.createObject("P");
    parent->transform().setPosition({5, 0, 0});
    parent->transform().setLocalEulerAngles({0, 90, 0});
    GameObject* child = runtime.createObject("C");
    child->transform().setPosition({5, 0, 3});
    child->transform().setParent(&parent->transform());
    EXPECT_NEAR(glm::length(child->transform().position() - glm::vec3(5, 0, 3)), 0.0f, 1e-5f);
    // Local +Z of the parent points along world +X after a 90 degree yaw.
    EXPECT_NEAR(glm::length(parent->transform().forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(parent->transform().find("C"), &child->transform());
    EXPECT_EQ(runtime.find("P/C"), child);
    // The target is a world point: from (5, 0, 3) to (5, 0, 10) the direction is world +Z,
    // whatever the parent's turn.
    child->transform().lookAt({5, 0, 10});
    EXPECT_NEAR(glm::length(child->transform().forward() - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    child->transform().setParent(nullptr);
    EXPECT_NEAR(glm::length(child->transform().position() - glm::vec3(5, 0, 3)), 0.0f, 1e-5f);
}

// A turntable's model: made at the root, parented under an object that is later destroyed (a scene
// unload, or the parent's own destruction). The root list must not keep the child.
TEST_F(RuntimeTest, AnObjectParentedAfterCreationGoesWithItsParent) {
    // The asset root is global state, so the old one is kept and put back at the end for the tests
    // that follow.
    const std::filesystem::path savedRoot = assetRoot();
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("runtime_roots_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Scenes");
    // The unnamed stream is closed at the end of the statement, so the scene file is complete
    // before it is loaded.
    std::ofstream(root / "Scenes" / "Empty.json") << R"({"objects": []})";
    setAssetRoot(root);
    for (bool byUnload : {false, true}) {
        GameObject* table = runtime.createObject("Table");
        GameObject* model = runtime.createObject("Model");
        model->transform().setParent(&table->transform());
        if (byUnload) {
            ASSERT_TRUE(runtime.loadSceneNow("Scenes/Empty"));
        } else {
            runtime.destroy(table);
            runtime.frame(0.02f);
        }
        // Gives the root list exactly one rightful entry. Had the model's entry from before its
        // reparenting been left behind, the list would hold two.
        GameObject* next = runtime.createObject("Next");
        std::vector<GameObject*> roots = runtime.rootObjects();
        ASSERT_EQ(roots.size(), 1u) << (byUnload ? "after an unload" : "after a destruction");
        EXPECT_EQ(roots[0], next);
        EXPECT_EQ(runtime.find("Model"), nullptr);
        runtime.destroy(next);
        runtime.frame(0.02f);
    }
    setAssetRoot(savedRoot);
    std::filesystem::remove_all(root);
}

// Systems that log their per-frame calls: one with every hook, one with two, and one that adds a
// hook to its parent class (registered through that parent, so the runtime cannot see it).
class StepSystem : public RuntimeSystem {
public:
    explicit StepSystem(std::string label) : label_(std::move(label)) {}
    void beforePhysicsStep() override { g_calls.push_back(label_ + ".before"); }
    void afterLateUpdate(float) override { g_calls.push_back(label_ + ".afterLate"); }

protected:
    std::string label_;
};
// Added through a StepSystem pointer, whose hook mask lacks frameEnd. The test still expects
// frameEnd to be called, so the mask of the pointer's type cannot be the last word for a derived
// object.
class EndingStepSystem : public StepSystem {
public:
    using StepSystem::StepSystem;
    void frameEnd() override { g_calls.push_back(label_ + ".end"); }
};
class EverySystem : public RuntimeSystem {
public:
    void frameBegin() override { g_calls.push_back("every.begin"); }
    void beforePhysicsStep() override { g_calls.push_back("every.before"); }
    void physicsStep(float) override { g_calls.push_back("every.step"); }
    void afterPhysicsStep() override { g_calls.push_back("every.afterStep"); }
    void afterUpdate(float) override { g_calls.push_back("every.afterUpdate"); }
    void afterLateUpdate(float) override { g_calls.push_back("every.afterLate"); }
    void frameEnd() override { g_calls.push_back("every.end"); }
};

TEST_F(RuntimeTest, SystemsGetTheCallsTheyOverrideInTheOrderTheyWereAdded) {
    // The mask is computed at compile time from which hooks a class overrides: none for the base,
    // two bits for StepSystem, all for EverySystem.
    static_assert(RuntimeSystem::hooksOf<RuntimeSystem>() == 0);
    static_assert(RuntimeSystem::hooksOf<StepSystem>() ==
                  (RuntimeSystem::kBeforePhysicsStep | RuntimeSystem::kAfterLateUpdate));
    static_assert(RuntimeSystem::hooksOf<EverySystem>() == RuntimeSystem::kAllHooks);
    StepSystem step("step");
    EverySystem every;
    EndingStepSystem ending("ending");
    StepSystem* endingAsItsParent = &ending;
    runtime.addSystem(&step);
    runtime.addSystem(&every);
    runtime.addSystem(endingAsItsParent);
    g_calls.clear();
    // One fixed step's worth of time gives exactly one physics step, so each step hook appears
    // once per system.
    runtime.frame(GameTime::kFixedDeltaTime);
    // Calls are grouped by hook, and within a hook follow the order of addSystem. That is why
    // "ending" comes last in each group it takes part in.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"every.begin", "step.before", "every.before", "ending.before",
                                                 "every.step", "every.afterStep", "every.afterUpdate",
                                                 "step.afterLate", "every.afterLate", "ending.afterLate", "every.end",
                                                 "ending.end"}));
    runtime.removeSystem(&every);
    runtime.removeSystem(&ending);
    g_calls.clear();
    runtime.frame(GameTime::kFixedDeltaTime);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"step.before", "step.afterLate"}));
    // The systems are locals of this test while the runtime belongs to the fixture and outlives
    // them, so each is removed before it goes out of scope.
    runtime.removeSystem(&step);
}

} // namespace
} // namespace tb
