// Headless, the work that only feeds the picture is left out: particles in flight always, and
// scenery fading out of the camera's way, hit flashes, damage numbers and the camera's following
// and shaking unless a dump will write the scene's look. Every catalog
// mission is played three times in this process with the autopilot and the same seed: headless
// without a dump, headless with one, and with the picture's work done as a window would. The three
// logs must be the same line for line and the two dumps the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "battle/DamageNumbers.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

struct Play {
    std::vector<std::string> log;
    nlohmann::json dump;
    int status = -1;
    int liveParticles = 0; // the most particles alive in any frame
    int numbersShown = 0;  // the most damage numbers shown in any frame
    int cameraMoves = 0;   // frames at whose end the main camera stood elsewhere than at the last one's
};

// Keeps the most particles alive and damage numbers shown at the end of any frame, and counts the
// frames in which the camera moved: whether a shell or a blast is in the air at one given moment
// depends on the mission, so the whole play is watched.
class ParticleCensus : public Component {
public:
    Play* out = nullptr;
    void lateUpdate() override {
        int alive = 0;
        for (const ParticleSystem* p : ParticleSystem::all()) alive += p->particleCount();
        out->liveParticles = std::max(out->liveParticles, alive);
        if (const DamageNumbers* numbers = Runtime::current().findComponent<DamageNumbers>())
            out->numbersShown = std::max(out->numbersShown, numbers->shown());
        if (const Camera* camera = Camera::main()) {
            const glm::vec3 at = camera->transform().position();
            if (seenCamera_ && at != cameraAt_) ++out->cameraMoves;
            seenCamera_ = true;
            cameraAt_ = at;
        }
    }

private:
    bool seenCamera_ = false;
    glm::vec3 cameraAt_{0.0f};
};

Play play(int mission, bool pictureWork, bool dump) {
    const fs::path dir = fs::temp_directory_path() / ("tankbattle-picture-" + std::to_string(::getpid()) +
                                                      (pictureWork ? "-on" : "-off") + (dump ? "-dump" : ""));
    fs::remove_all(dir);
    LaunchOptions options;
    options.headless = true;
    options.mission = mission;
    options.autopilot = true;
    options.seed = 3;
    options.seconds = 40.0; // into the fight: shells, blasts and dust in the air
    options.dataDir = (dir / "data").string();
    if (dump) options.dumpFile = (dir / "dump.json").string();
    Play out;
    GameHooks hooks = gameHooks();
    auto autopilot = hooks.sceneLoaded;
    hooks.sceneLoaded = [autopilot, pictureWork, &out](const LaunchOptions& o) {
        if (autopilot) autopilot(o);
        Runtime& runtime = Runtime::current();
        if (pictureWork) runtime.setDrawn(true);
        runtime.createObject("ParticleCensus")->addComponent<ParticleCensus>()->out = &out;
    };
    Log::setEcho(false);
    const int sink = Log::addSink([&out, &dir](LogLevel, std::string_view line) {
        std::string text(line);
        // The data folder differs between the two plays; nothing else may.
        for (size_t at; (at = text.find(dir.string())) != std::string::npos;) text.replace(at, dir.string().size(), "DIR");
        out.log.push_back(text);
    });
    applyDataDirectory(options);
    out.status = runGame(options, hooks);
    Log::removeSink(sink);
    if (dump) {
        std::ifstream in(options.dumpFile);
        out.dump = nlohmann::json::parse(in, nullptr, false);
    }
    fs::remove_all(dir);
    return out;
}

TEST(HeadlessPictureWork, LeavingItOutChangesNothingTheGameDoes) {
    const int missions = shipped::missionCount();
    ASSERT_GT(missions, 0);
    for (int mission = 1; mission <= missions; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        const Play bare = play(mission, false, false);
        const Play dumped = play(mission, false, true);
        const Play drawn = play(mission, true, true);
        ASSERT_EQ(bare.status, 0);
        ASSERT_EQ(dumped.status, 0);
        ASSERT_EQ(drawn.status, 0);
        EXPECT_GT(drawn.liveParticles, 0) << "with the picture's work on, effects have particles";
        EXPECT_EQ(bare.liveParticles, 0) << "headless, effects run their clocks without particles";
        EXPECT_EQ(dumped.liveParticles, 0);
        EXPECT_EQ(bare.numbersShown, 0) << "headless without a dump, no damage number is shown";
        EXPECT_EQ(dumped.numbersShown, drawn.numbersShown);
        // The round's start places the camera before the first look; then it follows the tanks only
        // where the look is seen.
        EXPECT_EQ(bare.cameraMoves, 0) << "headless without a dump, the camera holds still";
        EXPECT_GT(drawn.cameraMoves, 0) << "with the picture's work on, the camera follows the tanks";
        EXPECT_EQ(dumped.cameraMoves, drawn.cameraMoves);
        EXPECT_TRUE(bare.log == drawn.log) << "the headless log differs from the drawn one";
        EXPECT_TRUE(dumped.log == drawn.log) << "the dumped run's log differs from the drawn one";
        ASSERT_TRUE(dumped.dump.is_object() && drawn.dump.is_object());
        if (dumped.dump == drawn.dump) continue;
        // Name the first object that differs.
        const nlohmann::json& a = dumped.dump["objects"];
        const nlohmann::json& b = drawn.dump["objects"];
        ASSERT_EQ(a.size(), b.size());
        size_t i = 0;
        while (i < a.size() && a[i] == b[i]) ++i;
        ADD_FAILURE() << "the dumps differ " << (i < a.size() ? "at " + a[i].value("path", "?") : "outside the objects");
    }
}

} // namespace
} // namespace tb
