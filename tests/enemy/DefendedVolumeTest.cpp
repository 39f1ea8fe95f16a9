/*
 * Checks which visitors lose the mission when they touch a defended volume, for the ground target
 * and for the flyers' target. The fixture builds a mission dialog with a hidden panel and loads
 * the real map catalog; each test then creates a volume and calls its trigger handler directly
 * with a tagged collider, so no physics step is needed. A loss is read from its effects: stopped
 * time, a visible panel and a hidden continue button. Time scale and the last arrival tag are
 * static state that outlives a single volume.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/ResultBanner.h"
#include "core/MapList.h"
#include "enemy/EnemyTargetReachedScript.h"
#include "enemy/FlyTargetChecker.h"
#include "mission_ui/LevelDailogManager.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {

// A defended volume beside the mission dialog; visitors of each tag touch it.
class DefendedVolumeTest : public ::testing::Test {
protected:
    Runtime runtime;
    LevelDailogManager* dialog = nullptr;
    GameObject* panel = nullptr;
    GameObject* continueButton = nullptr;
    Asset<MapList> catalog;

    DefendedVolumeTest() {
        std::string error;
        catalog = Asset<MapList>::load("Data/MapList", error);
        EXPECT_TRUE(catalog) << error;
        GameObject* dialogObject = runtime.createObject("LevelDialog");
        panel = runtime.createObject("DialogPanel", dialogObject);
        continueButton = runtime.createObject("ContinueBtn", panel);
        dialog = dialogObject->addComponent<LevelDailogManager>();
        dialog->dialogPanel = panel->addComponent<Image>();
        dialog->continueBtn = continueButton->addComponent<Button>();
        // Hidden at the start, so that a visible panel later shows that the loss opened it.
        panel->setActive(false);
        runtime.frame(0.02f);
    }
    // A lost mission leaves the time scale at 0, which would carry over into the next test.
    ~DefendedVolumeTest() override { Time::setTimeScale(1.0f); }

    Collider* visitor(const std::string& tag) {
        GameObject* v = runtime.createObject("Visitor_" + tag);
        v->setTag(tag);
        return v->addComponent<BoxCollider>();
    }

    // Works for any component with mapList and mapId fields. Both are filled in because the
    // handler looks up the mission on contact, as the last test shows.
    template <class Volume>
    Volume* makeVolume() {
        GameObject* o = runtime.createObject("Target");
        auto* volume = o->addComponent<Volume>();
        volume->mapList = catalog;
        volume->mapId = 1;
        return volume;
    }

    // All three must hold. The hidden continue button is part of the check, since stopped time and
    // an open panel alone would not tell a loss from another dialog.
    bool missionLost() const {
        return Time::timeScale() == 0.0f && panel->activeSelf() && !continueButton->activeSelf();
    }
};

struct VisitorCase {
    std::string tag;
    bool loses;
};

TEST_F(DefendedVolumeTest, OnlyAnEnemyCarReachingTheTargetLosesTheMission) {
    // The losing tag has to come last: nothing undoes the loss between the visitors, so a harmless
    // one after it would still find the mission lost.
    const VisitorCase cases[] = {
        {"Enemy", false}, {"Player", false}, {"EnemyProperty", false}, {"Untagged", false}, {"EnemyCar", true}};
    auto* volume = makeVolume<EnemyTargetReachedScript>();
    for (const VisitorCase& c : cases) {
        volume->onTriggerEnter(visitor(c.tag));
        EXPECT_EQ(missionLost(), c.loses) << c.tag;
    }
}

TEST_F(DefendedVolumeTest, OnlyAFlyerReachingTheTargetLosesTheMission) {
    // The tags swap roles here: EnemyCar is harmless to this volume, and EnemyProperty loses the
    // mission.
    const VisitorCase cases[] = {{"EnemyCar", false}, {"Enemy", false}, {"Player", false}, {"EnemyProperty", true}};
    auto* volume = makeVolume<FlyTargetChecker>();
    for (const VisitorCase& c : cases) {
        volume->onTriggerEnter(visitor(c.tag));
        EXPECT_EQ(missionLost(), c.loses) << c.tag;
    }
}

// The debriefing's reason line names what got through.
TEST_F(DefendedVolumeTest, EachVolumeNamesWhatGotThroughForTheDebriefing) {
    makeVolume<EnemyTargetReachedScript>()->onTriggerEnter(visitor("EnemyCar"));
    // The reason follows from the tag of the visitor that got through, which the volume leaves in
    // ResultBanner::arrivalTag().
    EXPECT_EQ(ResultBanner::lossReasonKey(true, ResultBanner::arrivalTag()), "loss_base_reached");
    makeVolume<FlyTargetChecker>()->onTriggerEnter(visitor("EnemyProperty"));
    EXPECT_EQ(ResultBanner::lossReasonKey(true, ResultBanner::arrivalTag()), "loss_flyer_escaped");
    // A visitor that loses nothing leaves the last reason alone.
    makeVolume<FlyTargetChecker>()->onTriggerEnter(visitor("Enemy"));
    EXPECT_EQ(ResultBanner::arrivalTag(), "EnemyProperty");
}

TEST_F(DefendedVolumeTest, AMissionNumberOutsideTheCatalogFailsAtTheFirstContact) {
    auto* volume = makeVolume<FlyTargetChecker>();
    // Mission numbers start at 1, so Count() is the last valid one and Count() + 1 the first
    // outside.
    volume->mapId = catalog->Count() + 1;
    // A Player visitor would lose nothing, yet the call throws, so the mission is looked up before
    // the tag decides. The time scale stays at 1 because the exception comes before any loss.
    EXPECT_THROW(volume->onTriggerEnter(visitor("Player")), std::out_of_range);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

} // namespace
} // namespace tb
