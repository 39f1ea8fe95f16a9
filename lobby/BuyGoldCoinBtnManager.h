#pragma once
// The coin dialog: a small modal panel with a title, a gold strip and a close button, opened from
// the lobby's coin label. It sits on the dialog's own object, which its set-up hides.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Image;
class Text;

class BuyGoldCoinBtnManager : public Component {
public:
    Ref<Image> buyDialog; // its object's activation is the dialog's visibility
    Ref<Text> dialogTitleText;
    Ref<Text> dialogCloseBtnText;
    Ref<Button> closeDialogBtn;
    Ref<Image> goldBg;
    Ref<Text> rewardText; // the coins a watched video pays, plain digits; may be none
    // The scene's controls that open the dialog (the coin label); each click is a showBuyDialog().
    std::vector<Ref<Button>> openDialogBtns;

    static inline BuyGoldCoinBtnManager* instance = nullptr; // set at set-up, cleared on destruction

    void describe(FieldVisitor& f) override;
    void start() override;
    void onDestroy() override;

    void showBuyDialog();
    void OnClickCloseBtn(PointerEventData& data);
};

} // namespace tb
