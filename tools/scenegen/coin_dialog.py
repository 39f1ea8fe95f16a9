"""The lobby's coin dialog and the rewarded video's components: a small modal card with a title, a
gold strip showing the coins a video pays, the watch-video action and a close button. The dialog
opens from the coin label; BuyGoldCoinBtnManager hides it at set-up and fills its texts."""
from battle_canvas import CARD, GOLD, HEADER, MIDDLE_CENTER, MIDDLE_LEFT, SLATE, WHITE, button, image, rect, stretch, text
from scenelib import comp, obj


def coin_dialog(ui, open_buttons):
    d = f"{ui}/CoinDialog"
    c = f"{d}/Card"
    card = obj("Card", [rect((0.5, 0.5), (0, 0), (560, 400)), image(CARD, corner=28)], [
        obj("Header", [rect((0.5, 1), (0, 0), (560, 88), pivot=(0.5, 1)), image(HEADER, corner=28, raycast=False)]),
        obj("Title", [rect((0.5, 1), (0, -14), (500, 60), pivot=(0.5, 1)), text("", 38, WHITE, MIDDLE_CENTER, True)]),
        # The gold strip (sized in code): the coins one watched video pays.
        obj("GoldBg", [rect((0.5, 1), (0, -118), (200, 64), pivot=(0.5, 1)), image(GOLD, corner=32, raycast=False)], [
            obj("Coin", [rect((0, 0.5), (40, 0), (48, 48), pivot=(0.5, 0.5)), image("#FFFFFF", "Coin", raycast=False)]),
            obj("Reward", [rect((0, 0.5), (74, 0), (116, 56), pivot=(0, 0.5)), text("", 36, "#3A2A00", MIDDLE_LEFT, True)]),
        ]),
        button("WatchVideoBtn", c, "", "#6B3FA0", (0.5, 0), (0, 118), (400, 84), 32, caption_key="watch_video"),
        button("CloseBtn", c, "", SLATE, (0.5, 0), (0, 22), (240, 72)),
    ])
    manager = comp("BuyGoldCoinBtnManager", buyDialog=f"{d}#Image", dialogTitleText=f"{c}/Title#Text",
                   dialogCloseBtnText=f"{c}/CloseBtn/Text#Text", closeDialogBtn=f"{c}/CloseBtn#Button",
                   goldBg=f"{c}/GoldBg#Image", rewardText=f"{c}/GoldBg/Reward#Text", openDialogBtns=open_buttons)
    # The dim backdrop catches every touch outside the card while the dialog is open.
    return obj("CoinDialog", [stretch(), image("#05070CC8"), manager], [card])


def rewarded_video(watch_buttons):
    """The rewarded video's components for the lobby's controller object."""
    return [comp("VideoAdManager", watchVideoBtns=watch_buttons), comp("VungleInit")]
