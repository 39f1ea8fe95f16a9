// The runtime's error boundary: a component that throws from a life step, a timed sequence or the
// dump is logged with its object path, type and step and disabled; everything else goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneDump.h"

namespace tb {
namespace {

// A global, so that a test can switch the failure on or off at a chosen moment, before or after
// the component is built.
std::string g_failIn; // the step that Faulty throws from
// Global rather than a member, because it is read after the components it counts have been
// destroyed.
int g_steadyDestroyed = 0;

// Throws from the step named in g_failIn, and counts its frames until then.
class Faulty : public Component {
public:
    std::string text = "fine";
    int updates = 0;

    void describe(FieldVisitor& f) override {
        // Throws before the field is handed over, so a failing dump has no "text" from this
        // component.
        fail("dump");
        f.field("text", text);
    }
    void awake() override { fail("awake"); }
    void onEnable() override { fail("onEnable"); }
    void start() override { fail("start"); }
    void fixedUpdate() override { fail("fixedUpdate"); }
    void update() override {
        // Counted before the possible throw, so a frame whose update fails still counts.
        ++updates;
        fail("update");
    }
    void lateUpdate() override { fail("lateUpdate"); }
    void onDisable() override { fail("onDisable"); }
    void onDestroy() override { fail("onDestroy"); }

    // The throw comes after the wait, so it surfaces when the runtime resumes the sequence in a
    // later frame, not inside the startSequence call.
    Sequence FailAfterAWait() {
        co_await WaitSeconds{0.05f};
        throw std::runtime_error("boom in a sequence");
    }

private:
    // The text thrown here is what the expected log lines end in or contain; change it together
    // with lineFor and the onDestroy line written out below.
    void fail(const char* step) {
        if (g_failIn == step) throw std::runtime_error(std::string("boom in ") + step);
    }
};

// Counts its frames; never fails.
class Steady : public Component {
public:
    int updates = 0;
    void update() override { ++updates; }
    void onDestroy() override { ++g_steadyDestroyed; }
};

class ErrorBoundaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::add<Faulty>();
        // The scene file in the last test names Steady by its type string, so the registry must
        // know it before that scene loads.
        ComponentRegistry::add<Steady>();
        g_failIn.clear();
    }
    void TearDown() override { g_failIn.clear(); }

    // "Base/Holder" with a Faulty between two Steady components, woken with g_failIn set to `step`.
    GameObject* build(const std::string& step) {
        GameObject* base = runtime.createObject("Base");
        // Kept inactive while it is filled, so that awake and onEnable of the components below it
        // wait for setActive(true), when g_failIn already names the step.
        base->setActive(false);
        holder = runtime.createObject("Holder", base);
        before = holder->addComponent<Steady>();
        // Second of three: the dump tests rely on this order when they read components[1].
        faulty = holder->addComponent<Faulty>();
        after = holder->addComponent<Steady>();
        // A root object of its own, so destroying Base leaves it alive and a test that wants an
        // empty scene must destroy it as well.
        elsewhere = runtime.createObject("Elsewhere")->addComponent<Steady>();
        g_failIn = step;
        base->setActive(true);
        return base;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(0.02f);
    }
    // Fits the steps after which the component is disabled. The onDestroy line has no such ending
    // and is spelled out in its test.
    static std::string lineFor(const std::string& step) {
        return "ERROR: Base/Holder#Faulty failed in " + step + ": boom in " + step + "; the component is disabled";
    }

    Runtime runtime;
    // These pointers are borrowed from the runtime and hold only until their object is destroyed;
    // each build() points them at the new objects.
    GameObject* holder = nullptr;
    Steady* before = nullptr;
    Faulty* faulty = nullptr;
    Steady* after = nullptr;
    Steady* elsewhere = nullptr;
};

TEST_F(ErrorBoundaryTest, AFailingLifeStepIsLoggedAndDisablesOnlyThatComponent) {
    for (const std::string step : {"awake", "onEnable", "start", "fixedUpdate", "update", "lateUpdate"}) {
        SCOPED_TRACE(step);
        // A new capture for each step, so the exact comparison below sees this step's lines alone.
        LogCapture log;
        GameObject* base = build(step);
        frames(3);
        // Comparing the whole list also proves that the error came once in three frames and that
        // nothing else was logged.
        EXPECT_EQ(log.lines(), std::vector<std::string>{lineFor(step)});
        EXPECT_FALSE(faulty->enabled());
        EXPECT_FALSE(faulty->isActiveAndEnabled());
        // The frame went on: the components beside it and elsewhere ran every frame.
        EXPECT_EQ(before->updates, 3);
        EXPECT_EQ(after->updates, 3);
        EXPECT_EQ(elsewhere->updates, 3);
        // Once disabled it gets no more steps, so the error is not repeated.
        frames(2);
        EXPECT_EQ(log.lines().size(), 1u);
        // All steps share one runtime, so both roots go, and a frame runs, before the next step
        // builds its own.
        runtime.destroy(base);
        runtime.destroy(&elsewhere->gameObject());
        frames(1);
    }
}

TEST_F(ErrorBoundaryTest, FailuresWhileLeavingAreLoggedAndTheRestStillEnds) {
    {
        LogCapture log;
        GameObject* base = build("onDisable");
        frames(1);
        // onDisable runs inside this call: the log line is expected right after it, with no frame
        // in between.
        base->setActive(false);
        EXPECT_EQ(log.lines(), std::vector<std::string>{lineFor("onDisable")});
        EXPECT_FALSE(faulty->enabled()) << "it stays off when its object comes back";
        base->setActive(true);
        EXPECT_FALSE(faulty->isActiveAndEnabled());
        runtime.destroy(base);
        frames(1);
    }
    {
        LogCapture log;
        GameObject* base = build("onDestroy");
        frames(1);
        // Drops whatever the block above counted. That block's Elsewhere was never destroyed, so
        // the count of 3 comes from the two in the new Holder and the new Elsewhere.
        g_steadyDestroyed = 0;
        runtime.destroy(base);
        runtime.destroy(&elsewhere->gameObject());
        frames(1);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"ERROR: Base/Holder#Faulty failed in onDestroy: boom in onDestroy"});
        EXPECT_EQ(g_steadyDestroyed, 3) << "both beside it and the one elsewhere";
        // The object is gone although one of its components threw while leaving.
        EXPECT_EQ(runtime.find("Base"), nullptr);
    }
    // A failing onDestroy at the end of the run (the runtime's own destructor) must not end the process.
    build("onDestroy");
    frames(1);
}

TEST_F(ErrorBoundaryTest, AFailingSequenceEndsAndNamesItsOwner) {
    LogCapture log;
    build("");
    faulty->startSequence(faulty->FailAfterAWait());
    // Five frames of 0.02 s make 0.1 s, enough to pass the 0.05 s wait and reach the throw.
    frames(5);
    // Unlike a failing life step, this ends only the sequence, so the line does not say that the
    // component is disabled.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: timed sequence of Base/Holder#Faulty failed: boom in a "
                                                    "sequence; the sequence ends"});
    EXPECT_EQ(runtime.liveSequenceCount(), 0u);
    // Its owner keeps running.
    EXPECT_TRUE(faulty->isActiveAndEnabled());
    // One update in each of the five frames, including the one in which the sequence failed.
    EXPECT_EQ(faulty->updates, 5);
}

TEST_F(ErrorBoundaryTest, TheDumpGoesOnPastAComponentThatCannotDescribeItself) {
    build("");
    frames(1);
    LogCapture log;
    // Set only after the build and a normal frame, so that describe is the one call that throws.
    g_failIn = "dump";
    nlohmann::json dump = dumpScene(runtime);
    EXPECT_EQ(log.lines(), std::vector<std::string>{lineFor("dump")});
    // Counts the matches, since the checks inside the loop would pass unnoticed if the path never
    // turned up.
    int holders = 0;
    for (const auto& object : dump["objects"]) {
        if (object["path"] != "Base/Holder") continue;
        ++holders;
        // An ASSERT, because the lines below index into the list. The failing component keeps its
        // place between its neighbours.
        ASSERT_EQ(object["components"].size(), 3u);
        EXPECT_EQ(object["components"][1]["type"], "Faulty");
        EXPECT_EQ(object["components"][1]["enabled"], false);
    }
    EXPECT_EQ(holders, 1);
}

TEST_F(ErrorBoundaryTest, DumpTextIsValidJsonWhateverBytesATextHolds) {
    build("");
    // The explicit length takes the text up to and including \xe2, the first byte of a three-byte
    // character, so the string ends in the middle of one.
    faulty->text = std::string("Cont\xff\xfeinue \xe2\x82", 12); // bad bytes and a cut-off character
    std::string text = dumpSceneText(runtime);
    // With the last argument false the parser returns a discarded value on bad input instead of
    // throwing, which the next line checks.
    nlohmann::json back = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(back.is_discarded());
    bool found = false;
    for (const auto& object : back["objects"])
        if (object["path"] == "Base/Holder") {
            // \xef\xbf\xbd is U+FFFD, the replacement character: one each for \xff and \xfe, and
            // one for the unfinished character at the end.
            EXPECT_EQ(object["components"][1]["text"], "Cont\xef\xbf\xbd\xef\xbf\xbdinue \xef\xbf\xbd");
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(ErrorBoundaryTest, ASceneChangeHandlerThatThrowsLeavesTheNewSceneRunning) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tb-boundary-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Scenes");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // scene is loaded.
    std::ofstream(root / "Scenes" / "Tiny.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Steady"}]}]})";
    // The asset root outlives this test, so the old one is kept here and put back at the end.
    const std::filesystem::path savedRoot = assetRoot();
    setAssetRoot(root);
    runtime.activeSceneChanged.add(
        [](const SceneInfo&, const SceneInfo&) { throw std::runtime_error("boom on load"); });
    LogCapture log;
    // The load still reports success: the handler's exception is logged and does not undo the
    // scene.
    EXPECT_TRUE(runtime.loadSceneNow("Scenes/Tiny"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ERROR: scene Scenes/Tiny: a handler of the scene change failed: boom on load"});
    ASSERT_NE(runtime.find("A"), nullptr);
    runtime.frame(0.02f);
    EXPECT_EQ(runtime.find("A")->getComponent<Steady>()->updates, 1);
    setAssetRoot(savedRoot);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace tb
