/*
 * Wires the coin dialog's buttons, fills its captions and switches its visibility. start()
 * attaches the open and close handlers once; from then on a click only flips the activation of
 * buyDialog's object. The static instance follows the component from start() to onDestroy().
 */
#include "lobby/BuyGoldCoinBtnManager.h"

#include <string>

#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

void BuyGoldCoinBtnManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("buyDialog", buyDialog);
    f.field("dialogTitleText", dialogTitleText);
    f.field("dialogCloseBtnText", dialogCloseBtnText);
    f.field("closeDialogBtn", closeDialogBtn);
    f.field("goldBg", goldBg);
    f.field("rewardText", rewardText);
    f.field("openDialogBtns", openDialogBtns);
}

void BuyGoldCoinBtnManager::start() {
    instance = this;
    // The open controls sit outside the dialog, so they still work while it is hidden.
    for (const Ref<Button>& button : openDialogBtns)
        if (button) appendClickEntry(button->gameObject(), [this](PointerEventData&) { showBuyDialog(); });
    // Hiding does not leave the function, so the captions and the close handler below are still
    // set up while the dialog is hidden.
    gameObject().setActive(false);
    if (goldBg)
        if (auto* rect = goldBg->getComponent<RectTransform>()) rect->sizeDelta = {200.0f, 64.0f};
    if (dialogTitleText) dialogTitleText->text = I18n::textOrKey("buy_gold_coin");
    if (dialogCloseBtnText) dialogCloseBtnText->text = I18n::textOrKey("close");
    // Without the profile service there is no reward figure to read, so the label keeps the text
    // it already had.
    if (rewardText && PlayeDataManager::s_InstanceExists())
        rewardText->text = std::to_string(PlayeDataManager::s_Instance()->WATCH_VIDEO_REWARD_COIN);
    if (closeDialogBtn)
        appendClickEntry(closeDialogBtn->gameObject(), [this](PointerEventData& e) { OnClickCloseBtn(e); });
}

void BuyGoldCoinBtnManager::onDestroy() {
    // Clears the pointer only if it is still this one; a newer dialog that has taken it over stays
    // registered.
    if (instance == this) instance = nullptr;
}

void BuyGoldCoinBtnManager::showBuyDialog() {
    if (buyDialog) buyDialog->gameObject().setActive(true);
}

void BuyGoldCoinBtnManager::OnClickCloseBtn(PointerEventData&) {
    if (buyDialog) buyDialog->gameObject().setActive(false);
}

} // namespace tb
