// The authored lobby: every controller is wired to the objects it drives, the garage's turntable
// holds nothing but the spawn point, and the panels start as the hub expects.
#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "lobby/LobbyDialogManager.h"
#include "lobby/LobbyI18NManager.h"
#include "lobby/LobbyKeyControls.h"
#include "lobby/LobbyManager.h"
#include "lobby/MapPreViewManager.h"
#include "lobby/TankPreViewManager.h"
#include "lobby/TankRotator.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneFile.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {

// Loads the lobby scene straight from its file, with no runtime around it, and checks the
// references its controllers hold. SetUp keeps the loaded objects and their roots, and the test
// calls one() for each controller in turn. It then compares what different controllers point to,
// so that they agree on the same panels and buttons. No frame is run and nothing is clicked, so
// the state checked is the one the scene was saved with.
class LobbyScene : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllComponents();
        SceneFile::Loaded loaded;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the test can count on a
        // loaded scene.
        ASSERT_TRUE(SceneFile::load("Scenes/Lobby", loaded, error)) << error;
        // The fixture has to take ownership here: `loaded` ends with SetUp and would destroy the
        // objects that `roots` points to.
        objects = std::move(loaded.objects);
        for (GameObject* r : loaded.roots) roots.push_back(r);
    }
    // Gathers matches from every root before judging the count. A wrong count is recorded without
    // stopping the test: duplicates yield the first one found, none yields null, so callers must
    // check before they dereference.
    template <class T>
    T* one() {
        std::vector<T*> found;
        for (GameObject* r : roots)
            for (T* c : r->getComponentsInChildren<T>(true)) found.push_back(c);
        EXPECT_EQ(found.size(), 1u) << ComponentType::of<T>().name;
        return found.empty() ? nullptr : found[0];
    }
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
};

TEST_F(LobbyScene, OneOfEachControllerWiredToItsObjects) {
    LobbyManager* hub = one<LobbyManager>();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->m_TankPreViewPanel && hub->m_MissionPreViewPanel && hub->m_BackBtn && hub->m_ContinueBtn &&
                hub->m_CoinText && hub->m_BackBtnText && hub->mapList);
    // The garage is authored shown, mission select hidden.
    EXPECT_TRUE(hub->m_TankPreViewPanel->gameObject().activeSelf());
    EXPECT_FALSE(hub->m_MissionPreViewPanel->gameObject().activeSelf());

    LobbyDialogManager* dialog = one<LobbyDialogManager>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->m_Dialog && dialog->m_TitleText && dialog->m_SettingContent && dialog->m_HintContent &&
                dialog->m_HintText && dialog->m_CloseBtn && dialog->m_SettingBtn);
    EXPECT_FALSE(dialog->m_Dialog->activeSelf());

    LobbyI18NManager* captions = one<LobbyI18NManager>();
    ASSERT_NE(captions, nullptr);
    EXPECT_TRUE(captions->watchVideoText && captions->watchVideoGetText && captions->quitText &&
                captions->continueText);

    TankPreViewManager* garage = one<TankPreViewManager>();
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(garage->nextBtn && garage->prevBtn && garage->infoText && garage->tankList && garage->unlockBtn &&
                garage->unlockNeedText && garage->unlockSuccessClip && garage->canNotAffordClip);
    // The three rows follow one layout: exactly five children, each carrying its own Toggle.
    for (const Ref<Image>* row : {&garage->speedStars, &garage->bulletStars, &garage->heartStars}) {
        ASSERT_TRUE(*row);
        EXPECT_EQ((*row)->transform().childCount(), 5);
        for (Transform* star : (*row)->transform().children())
            EXPECT_NE(star->gameObject().getComponent<Toggle>(), nullptr);
    }
    ASSERT_TRUE(garage->m_TankPreViewSpawn);
    EXPECT_EQ(garage->m_TankPreViewSpawn->transform().childCount(), 0);
    // The turntable turns the spawn point.
    EXPECT_NE(garage->m_TankPreViewSpawn->getComponentInParent<TankRotator>(), nullptr);

    MapPreViewManager* missions = one<MapPreViewManager>();
    ASSERT_NE(missions, nullptr);
    EXPECT_TRUE(missions->missionTitle && missions->infoText && missions->prevBtn && missions->nextBtn &&
                missions->unlockBtn && missions->unLockNeedText && missions->mapPreview && missions->mapList);
    ASSERT_TRUE(missions->medalSlider);
    EXPECT_EQ(missions->medalSlider->transform().childCount(), 3);

    LobbyKeyControls* keys = one<LobbyKeyControls>();
    ASSERT_NE(keys, nullptr);
    // Compares identity, not mere presence, so a key has to press the very button the hub holds.
    // Those buttons were found set above, so a match also means the key side is set.
    EXPECT_TRUE(keys->backBtn == hub->m_BackBtn && keys->continueBtn == hub->m_ContinueBtn);
    EXPECT_TRUE(keys->dialog == dialog->m_Dialog && keys->dialogCloseBtn == dialog->m_CloseBtn);
    // No other controller in this test refers to the coin dialog, so only its presence can be
    // checked.
    EXPECT_TRUE(keys->coinDialog && keys->coinDialogCloseBtn);
    EXPECT_TRUE(keys->tankPrevBtn == garage->prevBtn && keys->tankNextBtn == garage->nextBtn);
    EXPECT_TRUE(keys->missionPrevBtn == missions->prevBtn && keys->missionNextBtn == missions->nextBtn);
}

} // namespace
} // namespace tb
