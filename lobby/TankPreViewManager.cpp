/*
 * Browses the tank catalog around tankIndex, with model_ holding the model on show. A display runs
 * in a fixed order: spawnTank replaces the model and fills the star rows from its battle
 * components, then checkTankLocked either saves the tank as the player's or shows its price and
 * darkens the model. The previous, next and unlock clicks all end in that same display. The click
 * handlers and showTankPreView test the catalog first; isUnlocked and checkTankLocked index it
 * without a test.
 */
#include "lobby/TankPreViewManager.h"

#include <algorithm>
#include <string>

#include "battle/TankHealth.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "lobby/LobbyManager.h"
#include "lobby/UnlockShop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

using UnlockShop::profile;

void TankPreViewManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_TankPreViewSpawn", m_TankPreViewSpawn);
    f.field("nextBtn", nextBtn);
    f.field("prevBtn", prevBtn);
    f.field("speedStars", speedStars);
    f.field("bulletStars", bulletStars);
    f.field("heartStars", heartStars);
    f.field("infoText", infoText);
    f.field("tankList", tankList);
    f.field("maxSpeed", maxSpeed);
    f.field("maxBullet", maxBullet);
    f.field("maxHeart", maxHeart);
    f.field("unlockBtn", unlockBtn);
    f.field("unlockNeedText", unlockNeedText);
    f.field("unlockSuccessClip", unlockSuccessClip);
    f.field("canNotAffordClip", canNotAffordClip);
    f.field("lockedModelTint", lockedModelTint);
}

void TankPreViewManager::start() {
    // Bound before the profile is looked up, so the buttons have their handlers even when start
    // returns early.
    registedBtnClick(nextBtn.get(), [this](PointerEventData& e) { clickNextBtn(e); });
    registedBtnClick(prevBtn.get(), [this](PointerEventData& e) { clickPrevBtn(e); });
    registedBtnClick(unlockBtn.get(), [this](PointerEventData& e) { clickUnlock(e); });
    PlayerInfo* info = profile();
    if (!info) return; // without the profile service the garage stays without a model
    tankIndex = info->tankIndex;
    showTankPreView();
}

void TankPreViewManager::registedBtnClick(Button* btn, std::function<void(PointerEventData&)> callback) {
    // Goes through the shared click binding, unlike LobbyManager's function of the same name,
    // which replaces the button's entries.
    if (btn) appendClickEntry(btn->gameObject(), std::move(callback));
}

bool TankPreViewManager::isUnlocked(int index) const {
    PlayerInfo* info = profile();
    const bool locked = (*tankList)[index].isLocked();
    // With no profile there are no purchases to look up, so a tank counts as unlocked only if the
    // catalog says so.
    return info ? UnlockShop::isUnlocked(locked, info->unlockedTankList, index) : !locked;
}

bool TankPreViewManager::catalogReady() const {
    if (tankList && tankList->Count() > 0) return true;
    Log::error("garage " + gameObject().path() + ": the tank catalog is missing or empty");
    return false;
}

void TankPreViewManager::showTankPreView() {
    if (!catalogReady()) return;
    const TankDetails& t = (*tankList)[tankIndex];
    spawnTank(t.tankPrefab());
    if (infoText) infoText->text = I18n::textOrKey(t.description());
    // Has to follow spawnTank, because the tint for a locked tank is applied to the model that
    // call has just created.
    checkTankLocked();
}

void TankPreViewManager::spawnTank(const Asset<Prefab>& newModel) {
    if (!m_TankPreViewSpawn || !newModel) return;
    Runtime& runtime = Runtime::current();
    Transform& spawn = m_TankPreViewSpawn->transform();
    // The spawn point holds only the preview model. Every child goes, not just the first, so two
    // displays within one frame (a key and a click) still leave one model once the frame ends.
    for (Transform* child : spawn.children()) runtime.destroy(&child->gameObject());

    // The quaternion takes w first, so this is the identity: the model is created without any
    // rotation of its own.
    GameObject* model = runtime.instantiate(*newModel, spawn.position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The ratings are read from the model's own battle components, so they follow the prefab
    // without a second table to maintain. A component that is absent leaves its value at 0, which
    // SetStar still shows as one star.
    float shellDamage = 0.0f, speed = 0.0f, health = 0.0f;
    if (auto* gun = model->getComponent<TankShooting>()) {
        shellDamage = gun->m_ShellDamage;
        // The battle components are there for their numbers; switched off, they do not run on a
        // model that is just for display. The same goes for movement and health below.
        gun->setEnabled(false);
    }
    if (auto* movement = model->getComponent<TankMovement>()) {
        speed = movement->m_Speed;
        movement->setEnabled(false);
    }
    if (auto* hitPoints = model->getComponent<TankHealth>()) {
        hitPoints->setEnabled(false);
        health = hitPoints->m_StartingHealth;
    }
    // A body left to the simulation would fall off the turntable and ignore its turning.
    if (auto* body = model->getComponent<Rigidbody>()) body->setKinematic(true);
    // Being a child of the spawn point is what lets the next display find this model and destroy
    // it.
    model->transform().setParent(&spawn, true);
    if (Transform* canvas = model->transform().find("Canvas")) canvas->gameObject().setActive(false);
    model_ = model;

    // The maxima are whole numbers in the scene data; as floats they keep SetStar's division from
    // being cut to an integer.
    SetStar(speedStars.get(), speed, static_cast<float>(maxSpeed));
    SetStar(heartStars.get(), health, static_cast<float>(maxHeart));
    SetStar(bulletStars.get(), shellDamage, static_cast<float>(maxBullet));
}

void TankPreViewManager::SetStar(Image* stars, float val, float maxValue) {
    if (!stars) return;
    const Transform& row = stars->transform();
    const int n = row.childCount();
    if (n < 1) return;
    // The share of the maximum is capped at 1 and scaled to the row. With 4 stars and a maximum of
    // 20, a speed of 10 gives 0.5 * 4 = 2 and lights stars 0 and 1; a speed of 11 gives 2.2 and
    // lights star 2 as well, so a started star counts as a whole one.
    float lit = std::min(val / maxValue, 1.0f) * static_cast<float>(n);
    // Keeps the first star lit even for a value of 0.
    lit = std::max(lit, 1.0f);
    for (int i = 0; i < n; ++i)
        if (Toggle* toggle = row.child(i)->gameObject().getComponent<Toggle>())
            toggle->setIsOn(lit > static_cast<float>(i));
}

void TankPreViewManager::checkTankLocked() {
    const TankDetails& t = (*tankList)[tankIndex];
    const bool unlocked = isUnlocked(tankIndex);
    if (unlocked) {
        // Reached for unlocked tanks only: browsing past a locked one leaves the last unlocked
        // tank shown as the player's choice.
        if (PlayerInfo* info = profile()) {
            info->tankIndex = tankIndex;
            PlayeDataManager::s_Instance()->SavePlayerInfo();
        }
        if (unlockBtn) unlockBtn->gameObject().setActive(false);
    } else {
        if (unlockBtn) unlockBtn->gameObject().setActive(true);
        if (unlockNeedText) unlockNeedText->text = std::to_string(t.unlockCost());
    }
    // Multiplied in, not assigned, so the parts keep their differences in colour: a red of 0.5
    // becomes 0.5 * 0.3 = 0.15 with the default tint. Nothing here undoes it, as a newly spawned
    // model brings its own colours.
    if (model_ && !unlocked)
        for (MeshRenderer* part : model_->getComponentsInChildren<MeshRenderer>(true)) part->color *= lockedModelTint;
}

void TankPreViewManager::clickNextBtn(PointerEventData&) {
    if (!catalogReady()) return;
    tankIndex += 1;
    // With 4 tanks, 3 + 1 = 4 wraps to 0.
    if (tankIndex >= tankList->Count()) tankIndex -= tankList->Count();
    showTankPreView();
}

void TankPreViewManager::clickPrevBtn(PointerEventData&) {
    if (!catalogReady()) return;
    tankIndex -= 1;
    // With 4 tanks, 0 - 1 = -1 wraps to 3.
    if (tankIndex < 0) tankIndex += tankList->Count();
    showTankPreView();
}

void TankPreViewManager::clickUnlock(PointerEventData&) {
    if (!catalogReady() || !profile()) return;
    const TankDetails& t = (*tankList)[tankIndex];
    PlayerInfo& info = *profile();
    // Stops a second purchase of the same tank, and any purchase of one the catalog does not lock.
    if (!t.isLocked() || UnlockShop::holds(info.unlockedTankList, tankIndex)) return;
    // If the purchase does not go through, the function returns with the display and the coin
    // label unchanged.
    if (!UnlockShop::buy(info, info.unlockedTankList,
                         {tankIndex, t.unlockCost(), "unlock_tank_success", unlockSuccessClip, canNotAffordClip}))
        return;
    showTankPreView(); // now unlocked: it becomes the player's tank
    // The lobby's controller owns the coin label, so it has to be asked to show the new count.
    if (LobbyManager::instance) LobbyManager::instance->updateCoinNum();
}

} // namespace tb
