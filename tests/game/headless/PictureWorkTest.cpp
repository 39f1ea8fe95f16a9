// Headless, the work that only feeds the picture is left out: particles in flight and scenery
// fading out of the camera's way. Every catalog mission is played twice in this process with the
// autopilot and the same seed, once as the program plays it headless and once with that work done
// as a window would: the two logs must be the same line for line and the two dumps the same but
// for the scenery's fade.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

struct Play {
    std::vector<std::string> log;
    nlohmann::json dump;
    int status = -1;
    int liveParticles = 0; // particles alive in the last frame
};

// Counts the particles alive once the last frame has run.
class ParticleCensus : public Component {
public:
    int* out = nullptr;
    void lateUpdate() override {
        *out = 0;
        for (const ParticleSystem* p : ParticleSystem::all()) *out += p->particleCount();
    }
};

Play play(int mission, bool pictureWork) {
    const fs::path dir =
        fs::temp_directory_path() / ("tankbattle-picture-" + std::to_string(::getpid()) + (pictureWork ? "-on" : "-off"));
    fs::remove_all(dir);
    LaunchOptions options;
    options.headless = true;
    options.mission = mission;
    options.autopilot = true;
    options.seed = 3;
    options.seconds = 40.0; // into the fight: shells, blasts and dust in the air
    options.dataDir = (dir / "data").string();
    options.dumpFile = (dir / "dump.json").string();
    Play out;
    GameHooks hooks = gameHooks();
    auto autopilot = hooks.sceneLoaded;
    hooks.sceneLoaded = [autopilot, pictureWork, &out](const LaunchOptions& o) {
        if (autopilot) autopilot(o);
        Runtime& runtime = Runtime::current();
        if (pictureWork) runtime.setPresenting(true);
        runtime.createObject("ParticleCensus")->addComponent<ParticleCensus>()->out = &out.liveParticles;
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
    std::ifstream in(options.dumpFile);
    out.dump = nlohmann::json::parse(in, nullptr, false);
    fs::remove_all(dir);
    return out;
}

// Where two dumps differ, as "object path / component type / field".
void differences(const nlohmann::json& a, const nlohmann::json& b, const std::string& where, std::vector<std::string>& out) {
    if (a.type() != b.type() || (!a.is_structured() && a != b)) {
        out.push_back(where);
        return;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return out.push_back(where + " (length)");
        for (size_t i = 0; i < a.size(); ++i) differences(a[i], b[i], where + "[" + std::to_string(i) + "]", out);
    } else if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) out.push_back(where + "/" + it.key() + " (missing)");
            else differences(it.value(), b[it.key()], where + "/" + it.key(), out);
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) out.push_back(where + "/" + it.key() + " (added)");
    }
}

TEST(HeadlessPictureWork, LeavingItOutChangesNothingTheGameDoes) {
    const int missions = shipped::missionCount();
    ASSERT_GT(missions, 0);
    for (int mission = 1; mission <= missions; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        const Play headless = play(mission, false);
        const Play drawn = play(mission, true);
        ASSERT_EQ(headless.status, 0);
        ASSERT_EQ(drawn.status, 0);
        EXPECT_GT(drawn.liveParticles, 0) << "with the picture's work on, effects have particles";
        EXPECT_EQ(headless.liveParticles, 0) << "headless, effects run their clocks without particles";
        EXPECT_EQ(headless.log, drawn.log);
        ASSERT_TRUE(headless.dump.is_object() && drawn.dump.is_object());
        ASSERT_EQ(headless.dump["objects"].size(), drawn.dump["objects"].size());
        for (size_t i = 0; i < headless.dump["objects"].size(); ++i) {
            const nlohmann::json& a = headless.dump["objects"][i];
            const nlohmann::json& b = drawn.dump["objects"][i];
            const std::string path = a.value("path", "");
            ASSERT_EQ(path, b.value("path", ""));
            const bool scenery = path.rfind("Scenery/", 0) == 0;
            for (size_t k = 0; k < a["components"].size() && k < b["components"].size(); ++k) {
                nlohmann::json ca = a["components"][k], cb = b["components"][k];
                // Only a scenery part's opacity may differ: headless nothing is faded.
                if (scenery && ca.value("type", "") == "MeshRenderer" && ca.contains("color") && cb.contains("color")) {
                    EXPECT_GE(ca["color"][3].get<double>(), cb["color"][3].get<double>())
                        << path << ": headless, scenery is never faded";
                    ca["color"][3] = cb["color"][3];
                }
                std::vector<std::string> diff;
                differences(ca, cb, path + "/" + ca.value("type", ""), diff);
                EXPECT_TRUE(diff.empty()) << diff.front();
            }
            nlohmann::json restA = a, restB = b;
            restA.erase("components");
            restB.erase("components");
            std::vector<std::string> diff;
            differences(restA, restB, path, diff);
            EXPECT_TRUE(diff.empty()) << diff.front();
        }
    }
}

} // namespace
} // namespace tb
