// The authored mission scenes: what the battle director, the enemies and
// the mission dialog need from each scene, checked on the loaded scene and its navigation mesh, then
// a short headless run of the real program per mission.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "airstrike/HelicopterFly.h"
#include "airstrike/HelicopterFlyManager.h"
#include "airstrike/RocketFly.h"
#include "airstrike/RocketManager.h"
#include "audio/AudioServicesModule.h"
#include "enemy/FlyTargetChecker.h"
#include "battle/DirectorModule.h"
#include "battle/CameraControl.h"
#include "battle/FixedJoystick.h"
#include "battle/TankHealth.h"
#include "battle/GameManager.h"
#include "battle/TankModule.h"
#include "core/CoreModule.h"
#include "enemy/EnemyModule.h"
#include "enemy/EnemyTargetReachedScript.h"
#include "lobby/LobbyModule.h"
#include "mission_ui/LevelDailogManager.h"
#include "mission_ui/MissionUiModule.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "app/GameSetup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "profile/ProfileModule.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
// Checks the mission scenes in two ways: loaded inside the test process, and played by the built
// program. MissionScene runs once for each mission number; its SetUp loads the scene with a
// navigation system and finds the director, from which the tests follow references to slots,
// buttons, patrols and volumes. ProgramRun writes an input script, starts the program through the
// shell and judges the log and JSON dump it leaves behind. The two halves share only the mission
// count and the scene lookup.
const int kMissionCount = shipped::missionCount();

// The scene the catalog names for this 1-based mission.
std::string sceneOf(int mission) { return shipped::missionScene(mission); }

// Dereferences without a check, so the reference must be set.
glm::vec3 at(const Ref<GameObject>& o) { return o->transform().position(); }

// A point within an axis-aligned box collider that is not rotated (the defended volumes are not).
bool insideBox(const BoxCollider& box, glm::vec3 p) {
    // Height is left out on purpose of the comparison: a point on the ground counts as inside even
    // if the box hangs above it.
    glm::vec3 c = box.transform().position() + box.center.get();
    // Half the scaled size, measured from the centre: a size of 4 at scale 2 gives 4, so a box
    // centred on x = 10 covers 6 to 14, both ends included.
    glm::vec3 half = box.size.get() * box.transform().lossyScale() * 0.5f;
    return std::abs(p.x - c.x) <= half.x && std::abs(p.z - c.z) <= half.z;
}

// The test parameter is the 1-based mission number. Each test gets a fresh runtime and navigation
// system, so changes made by one, such as running a frame, do not reach the next.
class MissionScene : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        registerAllComponents();
        // The process id keeps test processes that run side by side out of each other's cache.
        cache = fs::temp_directory_path() / ("tb_scenes_nav_" + std::to_string(::getpid()));
        nav.setCacheFolder(cache);
        // The system is added, with its cache folder set, before the scene loads, because the mesh
        // is expected to be under way as soon as loading is done.
        runtime.addSystem(&nav);
        ASSERT_TRUE(runtime.loadSceneNow(sceneOf(GetParam())));
        director = runtime.findComponent<GameManager>(true);
        // Stops the test here if there is no director, which is why the test bodies use the
        // pointer unchecked.
        ASSERT_NE(director, nullptr);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so `nav` goes before `runtime`. Taking it out
        // first keeps the runtime from holding a pointer to a destroyed system.
        runtime.removeSystem(&nav);
        fs::remove_all(cache);
    }

    fs::path cache;
    Runtime runtime;
    NavigationSystem nav;
    GameManager* director = nullptr;
};

TEST_P(MissionScene, DirectorKnowsItsMissionAndCatalogs) {
    EXPECT_EQ(director->mapId, GetParam());
    ASSERT_TRUE(director->mapList);
    ASSERT_TRUE(director->tankList);
    // Mission numbers start at 1 and catalog entries at 0, so mission 3 reads entry 2.
    EXPECT_EQ("Scenes/" + (*director->mapList)[GetParam() - 1].sceneName(), sceneOf(GetParam()));
    EXPECT_EQ(director->secondObjectiveTargetIndex, 0); // the player's tank is the only target
}

TEST_P(MissionScene, EverySlotHasSpawnPointTemplateAndPatrol) {
    ASSERT_EQ(director->m_Tanks.size(), 1u);
    const TankManager& player = director->m_Tanks[0];
    EXPECT_TRUE(player.m_SpawnPoint);
    EXPECT_TRUE(player.m_TankPrefab);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(director->m_EnemyTanks.empty());
    for (size_t i = 0; i < director->m_EnemyTanks.size(); ++i) {
        SCOPED_TRACE("enemy slot " + std::to_string(i));
        const TankManager& slot = director->m_EnemyTanks[i];
        EXPECT_TRUE(slot.m_SpawnPoint);
        ASSERT_TRUE(slot.m_TankPrefab);
        ASSERT_TRUE(slot.m_EnemyPatrol);
        int points = slot.m_EnemyPatrol->transform().childCount();
        // A patrol needs two points to have a leg to drive.
        EXPECT_GE(points, 2);
        // The start index picks a child of the patrol object: with 4 points it may be 0 to 3.
        EXPECT_GE(slot.startPatrolIndex, 0);
        EXPECT_LT(slot.startPatrolIndex, points);
    }
}

TEST_P(MissionScene, BattleScreenIsWiredToTheDirector) {
    ASSERT_TRUE(director->m_CameraControl);
    // The rig has found its camera by the first frame, or it could never zoom out to frame an air
    // strike's flyer.
    runtime.frame(1.0f / 60.0f);
    EXPECT_NE(director->m_CameraControl->camera(), nullptr);
    EXPECT_TRUE(director->m_MessageText);
    EXPECT_TRUE(director->fireBtn);
    EXPECT_TRUE(director->pauseBtn);
    for (const Ref<Button>* b : {&director->startBtn, &director->quitBtn, &director->back2GameBtn, &director->retryBtn,
                                 &director->continueBtn})
        EXPECT_TRUE(*b);
    EXPECT_TRUE(director->dialogPanel);
    ASSERT_TRUE(director->joystick);
    // An untouched stick keeps the spawn heading instead of turning the tank north.
    EXPECT_TRUE(director->joystick->pointerUp);
    EXPECT_TRUE(director->joystick->background);
    EXPECT_TRUE(director->joystick->handle);
    ASSERT_TRUE(director->m_BreakToggle);
    // A brake that starts on would hold the tank still until the player finds the toggle.
    EXPECT_FALSE(director->m_BreakToggle->isOn);
}

TEST_P(MissionScene, MissionDialogHasEveryPart) {
    LevelDailogManager* dialog = runtime.findComponent<LevelDailogManager>(true);
    ASSERT_NE(dialog, nullptr);
    // The loop below reads entries 0 to 2 of all five lists, so their sizes are settled first.
    ASSERT_EQ(dialog->coinTexts.size(), 3u);
    ASSERT_GE(dialog->objectiveTexts.size(), 3u);
    ASSERT_GE(dialog->coinImages.size(), 3u);
    ASSERT_GE(dialog->objectiveToggles.size(), 3u);
    ASSERT_GE(dialog->particles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("objective " + std::to_string(i));
        EXPECT_TRUE(dialog->objectiveTexts[i]);
        EXPECT_TRUE(dialog->coinTexts[i]);
        EXPECT_TRUE(dialog->coinImages[i]);
        EXPECT_TRUE(dialog->objectiveToggles[i]);
        EXPECT_TRUE(dialog->particles[i]);
    }
    EXPECT_TRUE(dialog->settingBtn && dialog->closeSettingBtn && dialog->settingPanel && dialog->back2GameBtn);
    EXPECT_TRUE(dialog->startBtnGroup && dialog->finishBtnGroup && dialog->dialogPanel && dialog->missionTitle);
    EXPECT_TRUE(dialog->primaryText && dialog->secondaryText && dialog->coinText && dialog->coinParticle);
    EXPECT_TRUE(dialog->retryBtnText && dialog->continueBtnText && dialog->startBtnText && dialog->quitBtnText);
    EXPECT_TRUE(dialog->continueBtn);
    // The director hides the same panel that the dialog shows.
    EXPECT_EQ(dialog->dialogPanel.get(), director->dialogPanel.get());
    // These buttons are held by both the dialog and the director, and must be the same objects,
    // not look-alikes.
    EXPECT_EQ(dialog->back2GameBtn.get(), director->back2GameBtn.get());
    EXPECT_EQ(dialog->continueBtn.get(), director->continueBtn.get());
}

TEST_P(MissionScene, SpawnsAndPatrolsLieOnTheNavigationMeshAndConnect) {
    // Has to come before the call to mesh(), which could otherwise hide that loading had not begun
    // the bake.
    EXPECT_TRUE(nav.meshReady() || nav.meshBaking()) << "begun as the scene loaded, not when the first enemy spawns";
    const NavMesh* mesh = nav.mesh();
    ASSERT_NE(mesh, nullptr);
    // Asked right after mesh(), so that call must not return before a bake in progress is
    // finished.
    EXPECT_TRUE(nav.meshReady());
    glm::vec3 playerSpawn = at(director->m_Tanks[0].m_SpawnPoint);
    EXPECT_TRUE(mesh->isOnMesh(playerSpawn)) << "player spawn inside scenery";
    for (size_t i = 0; i < director->m_EnemyTanks.size(); ++i) {
        SCOPED_TRACE("enemy slot " + std::to_string(i));
        const TankManager& slot = director->m_EnemyTanks[i];
        glm::vec3 spawn = at(slot.m_SpawnPoint);
        EXPECT_TRUE(mesh->isOnMesh(spawn)) << "spawn inside scenery";
        // The player can drive to every enemy.
        NavPath toEnemy = mesh->findPath(playerSpawn, spawn);
        // Both questions are needed, since a partial path ends short of its goal.
        EXPECT_TRUE(toEnemy.found() && !toEnemy.partial());
        // Legs are chained in child order, starting from the spawn: with three points they are
        // spawn to 0, 0 to 1 and 1 to 2. The slot's startPatrolIndex plays no part.
        glm::vec3 from = spawn;
        for (Transform* point : slot.m_EnemyPatrol->transform().children()) {
            SCOPED_TRACE(point->gameObject().name());
            EXPECT_TRUE(mesh->isOnMesh(point->position())) << "patrol point inside scenery";
            NavPath leg = mesh->findPath(from, point->position());
            EXPECT_TRUE(leg.found() && !leg.partial());
            from = point->position();
        }
    }
}

// A defence mission: the truck's route ends inside the defended volume, which belongs to this mission.
TEST_P(MissionScene, TruckRouteEndsInTheDefendedVolume) {
    // Points into the director's own list, so the slots must not be added to or removed while this
    // is in use.
    std::vector<const TankManager*> trucks;
    for (const TankManager& slot : director->m_EnemyTanks)
        if (slot.m_TankPrefab && slot.m_TankPrefab->root().compareTag("EnemyCar")) trucks.push_back(&slot);
    EnemyTargetReachedScript* volume = runtime.findComponent<EnemyTargetReachedScript>(true);
    // The rule holds both ways: a truck needs a volume, and without a truck there must be none.
    if (trucks.empty()) {
        EXPECT_EQ(volume, nullptr) << "a defended volume without a truck";
        return;
    }
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->mapId, GetParam());
    EXPECT_TRUE(volume->mapList);
    auto* box = volume->gameObject().getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    for (const TankManager* truck : trucks) {
        const Transform& ring = truck->m_EnemyPatrol->transform();
        // The last child of the patrol is the end of the route. This needs at least one child,
        // which the slot test above demands.
        glm::vec3 last = ring.child(ring.childCount() - 1)->position();
        EXPECT_TRUE(insideBox(*box, last));
        // The truck has to start outside, or it would have arrived before driving at all.
        EXPECT_FALSE(insideBox(*box, at(truck->m_SpawnPoint)));
    }
}

// An air strike mission: the controller's slot holds its flyer, authored off and shootable, and the
// flight from the flyer's spawn point passes through the mission's FlyTargetChecker volume.
TEST_P(MissionScene, AirStrikeFlightPassesThroughItsTargetVolume) {
    auto* helicopterStrike = runtime.findComponent<HelicopterFlyManager>(true);
    auto* rocketStrike = runtime.findComponent<RocketManager>(true);
    FlyTargetChecker* target = runtime.findComponent<FlyTargetChecker>(true);
    // Past this return at least one strike exists, so wherever the helicopter one is null below,
    // the rocket one can be dereferenced.
    if (!helicopterStrike && !rocketStrike) {
        EXPECT_EQ(target, nullptr) << "a flyer target without an air strike";
        return;
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->mapId, GetParam());
    EXPECT_TRUE(target->mapList);
    const int slotIndex = helicopterStrike ? helicopterStrike->helicopterIndex : rocketStrike->rocketIndex;
    const float countDown = helicopterStrike ? helicopterStrike->countDownSeconds : rocketStrike->countDownSeconds;
    const Ref<Text>& number = helicopterStrike ? helicopterStrike->remainSecondsText : rocketStrike->remainSecondsText;
    ASSERT_TRUE(number);
    // The cast drops any fraction: 60.0 must read "60", and 59.9 would read "59".
    EXPECT_EQ(number->text, std::to_string(static_cast<int>(countDown))) << "the briefing shows the full countdown";
    EXPECT_TRUE(helicopterStrike ? static_cast<bool>(helicopterStrike->remainSecondsTitle)
                                 : static_cast<bool>(rocketStrike->remainSecondsTitle));
    // Long enough to fight through to the flyer, short enough to press the player: it runs out well
    // before the time medal's limit, so the flyer must be stopped on its pad to earn that medal.
    EXPECT_GE(countDown, 45.0f);
    // With a limit of 100 seconds the countdown may run from 45 to just under 85. A limit of 50
    // would leave no valid value, as 0.85 * 50 is 42.5.
    EXPECT_LT(countDown, 0.85f * static_cast<float>((*director->mapList)[GetParam() - 1].limitSeconds()));
    // Both bounds are fatal checks because the index is used right after them.
    ASSERT_GE(slotIndex, 0);
    ASSERT_LT(slotIndex, static_cast<int>(director->m_EnemyTanks.size()));
    const TankManager& slot = director->m_EnemyTanks[static_cast<size_t>(slotIndex)];
    const GameObject& flyer = slot.m_TankPrefab->root();
    EXPECT_TRUE(flyer.compareTag("EnemyProperty"));
    EXPECT_EQ(flyer.layer(), 8) << "shells and blasts look for tanks on this layer";
    // The two flyer types differ, so each pointer is cast to the base class to give the
    // conditional one type. A missing component stays null through the cast and is caught below.
    Component* flyerComponent = helicopterStrike ? static_cast<Component*>(flyer.getComponent<HelicopterFly>())
                                                 : static_cast<Component*>(flyer.getComponent<RocketFly>());
    ASSERT_NE(flyerComponent, nullptr);
    EXPECT_FALSE(flyerComponent->enabled()) << "authored off until the strike is armed";
    auto* body = flyer.getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    // A kinematic body follows the animated flight instead of being pushed about by forces and
    // gravity.
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(flyer.getComponent<TankHealth>());
    auto* flight = flyer.getComponent<Animator>();
    ASSERT_NE(flight, nullptr);
    EXPECT_FALSE(flight->enabled());
    EXPECT_EQ(flight->startParameter, "engineStartTime");
    // The sampling below treats the keys as offsets from the spawn point, which is only right for
    // a relative flight, so the test stops here otherwise.
    ASSERT_TRUE(flight->relative);

    // Sample the flight in the spawn point's frame and look for a point inside the target box.
    auto* box = target->gameObject().getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    const Transform& spawn = slot.m_SpawnPoint->transform();
    const glm::vec3 centre = box->transform().position() + box->center.get();
    const glm::vec3 half = box->size.get() * 0.5f;
    bool reaches = false, startsInside = false;
    // Written as k + 1 < size because size - 1 would wrap round for an empty list. With fewer than
    // two keys nothing is sampled and the flight counts as a miss.
    for (size_t k = 0; k + 1 < flight->keys.size() && !reaches; ++k)
        for (int s = 0; s <= 20; ++s) {
            // Each pair of keys is joined by a straight line with 21 samples, both ends included:
            // s = 5 lies a quarter of the way, and a 40-unit stretch is sampled every 2 units.
            glm::vec3 local = glm::mix(flight->keys[k].position, flight->keys[k + 1].position, s / 20.0f);
            // Turned first, then moved: with the spawn at (10, 0, 0) and a quarter turn about y, a
            // local (0, 0, 5) lands at (15, 0, 0).
            glm::vec3 p = spawn.position() + spawn.rotation() * local;
            // Unlike insideBox, height counts here, since a flyer could pass above or below the
            // volume.
            bool inside = glm::all(glm::lessThanEqual(glm::abs(p - centre), half));
            // The very first sample is kept apart, because a flight that began inside would also
            // set `reaches`.
            if (k == 0 && s == 0) startsInside = inside;
            reaches = reaches || inside;
        }
    EXPECT_TRUE(reaches) << "the flight misses its target volume";
    EXPECT_FALSE(startsInside);
}

// The end of Range is exclusive, hence the + 1: three missions give the parameters 1, 2 and 3,
// named Mission1 to Mission3.
INSTANTIATE_TEST_SUITE_P(AllMissions, MissionScene, ::testing::Range(1, kMissionCount + 1),
                         [](const auto& info) { return "Mission" + std::to_string(info.param); });

// An empty catalog would generate no MissionScene tests and leave the mission loop in ProgramRun
// with nothing to do; this turns that silence into a failure.
TEST(MissionCatalog, HoldsMissions) { EXPECT_GT(kMissionCount, 0) << "no mission scene was checked"; }

// ---------------------------------------------------------------------------------------------
// The real program, headless

struct ProgramResult {
    // The value std::system returned, where 0 means the program ran and exited successfully. It
    // stays -1 until a run has been made.
    int status = -1;
    std::vector<std::string> log;
    // Stays null if no dump file was written, and is a discarded value if the file was not valid
    // JSON. is_object() is false for both.
    nlohmann::json dump;
};

// Runs the built program as a child process and looks at it only through the files it writes. Each
// test has its own folder for the script, log, dump and program data, shared by the runs within
// that test.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("tb_scenes_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier process could bear the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string program() { return std::string(TB_BINARY_DIR) + "/tankbattle"; }

    // Results are read into memory before returning, so a test can run the program twice and
    // compare, although both runs write to the same file names.
    ProgramResult run(const std::string& args, const std::string& script) {
        fs::path scriptFile = dir / "input.txt", logFile = dir / "log.txt", dumpFile = dir / "dump.json";
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the program starts.
        std::ofstream(scriptFile) << script;
        // SDL's dummy audio driver lets the program run on a machine without a sound device.
        std::string command = "SDL_AUDIODRIVER=dummy " + program() + " " + args + " --headless --data-dir " +
                              (dir / "data").string() + " --input " + scriptFile.string() + " --log " +
                              logFile.string() + " --dump " + dumpFile.string() + " > " + (dir / "out.txt").string() +
                              " 2>&1";
        ProgramResult r;
        // Waits for the program to exit, so the log and dump are complete when they are read.
        r.status = std::system(command.c_str());
        std::ifstream log(logFile);
        for (std::string line; std::getline(log, line);) r.log.push_back(line);
        std::ifstream dumpIn(dumpFile);
        // The last argument turns exceptions off, so a damaged dump shows up as a failed check in
        // the test, not as a throw.
        if (dumpIn) r.dump = nlohmann::json::parse(dumpIn, nullptr, false);
        return r;
    }

    static const nlohmann::json* object(const ProgramResult& r, const std::string& path) {
        // Also covers a null or discarded dump, for which contains() is false.
        if (!r.dump.contains("objects")) return nullptr;
        // The pointer handed back refers into r.dump, so the result must outlive it and must not
        // be a temporary.
        for (const auto& o : r.dump["objects"])
            if (o.value("path", "") == path) return &o;
        return nullptr;
    }
    static bool logged(const ProgramResult& r, const std::string& text) {
        for (const auto& line : r.log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dir;
};

// Start, then drive north with the stick and tap the fire button (pixels origin top left, 1280 x 720).
const char* kStartDriveFire = "0.5 click BattleCanvas/Dialog/Card/StartGroup/StartBtn\n"
                              "4.0 down 0 200 520\n"
                              "4.1 drag 0 200 420\n"
                              "5.0 down 1 1090 530\n"
                              "5.1 up 1\n"
                              "5.8 up 0\n";

TEST_F(ProgramRun, EveryMissionPlaysWithoutErrors) {
    for (int mission = 1; mission <= kMissionCount; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        // Seven seconds reach past the last scripted event, the release of the stick at 5.8.
        ProgramResult r = run("--mission " + std::to_string(mission) + " --seconds 7", kStartDriveFire);
        EXPECT_EQ(r.status, 0);
        ASSERT_FALSE(r.log.empty());
        // rfind with position 0 matches only at the start of a line, so "ERROR:" further along
        // does not count.
        for (const auto& line : r.log) EXPECT_EQ(line.rfind("ERROR:", 0), std::string::npos) << line;
        ASSERT_TRUE(r.dump.is_object());
        EXPECT_EQ(r.dump.value("scene", ""), sceneOf(mission));
        const nlohmann::json* dialog = object(r, "BattleCanvas/Dialog");
        ASSERT_NE(dialog, nullptr);
        // The default is true so that a dialog entry without the field fails instead of passing.
        EXPECT_FALSE(dialog->value("active", true)) << "the briefing was not dismissed by start";
        EXPECT_TRUE(logged(r, "on Fire btn Down")) << "the fire button does not reach the gun";
    }
}

TEST_F(ProgramRun, StickDrivesThePlayersTankNorth) {
    // Same script, cut at two moments: 3.9 is just before the stick is touched at 4.0, and 5.8 is
    // when it is let go, so the two dumps bracket the drive.
    ProgramResult before = run("--mission 1 --seconds 3.9", kStartDriveFire);
    ProgramResult after = run("--mission 1 --seconds 5.8", kStartDriveFire);
    const nlohmann::json* a = object(before, "PlayerTank1");
    const nlohmann::json* b = object(after, "PlayerTank1");
    ASSERT_TRUE(a && b);
    // Index 2 is z, which grows to the north. Going from z = -20 to -14 is 6 units and passes;
    // stopping at -16 is 4 and fails.
    EXPECT_GT((*b)["position"][2].get<float>() - (*a)["position"][2].get<float>(), 5.0f);
}

} // namespace
} // namespace tb
