"""Scenes/Lobby: the persistent services, the garage's turntable lit like a battle, and the lobby screen:
coin count (it opens the coin dialog), watch-video and settings buttons, the garage and mission-select
panels, back and continue, and the two modal dialogs (hints or settings; coins). Layout units are the
canvas's 1280 x 720 reference pixels, +y up; the two panels share one frame: content between x -540
and +540, browsing arrows at the screen's sides."""
from battle_canvas import (CARD, GOLD, GREEN, HEADER, MIDDLE_CENTER, MIDDLE_LEFT, ROW, SLATE, WHITE, image, rect, save_hint,
                           setting_manager, setting_rows, stretch, text)
from coin_dialog import coin_dialog, rewarded_video
from props import BOX, CYLINDER, mesh
from scenelib import comp, obj

UI = "LobbyCanvas"
BACKGROUND = "#27303D"  # the garage's sky and the mission panel's backdrop
DIM_STAR = "#3A4356"
LOCK_BADGE = "#0B0F17E0"

# The turntable stands left of the camera's axis so the tank shows in the garage's left half.
TURNTABLE = (-2.55, 0.0, 0.0)
CAMERA = dict(position=(0, 3.9, -10.4), rotation=(17, 0, 0), fov=38)


def button(name, path, color, anchor, pos, size, children, corner=22, pivot=None):
    """A rounded button; clicks reach its event trigger, presses sound."""
    return obj(name, [rect(anchor, pos, size, pivot=pivot), image(color, corner=corner),
                      comp("Button", targetGraphic=f"{path}/{name}#Image"), comp("EventTrigger"), comp("UIButtonAudio")],
               children)


def icon(name, sprite, pos, size, color=WHITE, anchor=(0.5, 0.5)):
    return obj(name, [rect(anchor, pos, (size, size), pivot=(0.5, 0.5)), image(color, sprite, raycast=False)])


def label(name, pos, size, value="", font=30, color=WHITE, align=MIDDLE_CENTER, bold=False, anchor=(0.5, 0.5), pivot=None):
    return obj(name, [rect(anchor, pos, size, pivot=pivot), text(value, font, color, align, bold)])


def arrow(name, path, sprite, x):
    return button(name, path, "#141A25D8", (0.5, 0.5), (x, 20), (76, 132),
                  [icon("Icon", sprite, (0, 0), 54)], corner=24)


def toggle_row(path, name, pos, count, spacing, size, sprite, off_color, on_color, icon_child=None):
    """A row of toggles, one per mark: a dim sprite with a lit one shown while on."""
    marks = []
    x0 = -(count - 1) * spacing / 2
    for i in range(count):
        m = f"{path}/{name}/Mark{i}"
        marks.append(obj(f"Mark{i}", [rect((0.5, 0.5), (x0 + i * spacing, 0), (size, size), pivot=(0.5, 0.5)),
                                      image(off_color, sprite, raycast=False),
                                      comp("Toggle", isOn=False, interactable=False, graphic=f"{m}/On#Image")],
                         [obj("On", [rect((0.5, 0.5), (0, 0), (size, size)), image(on_color, sprite, raycast=False)])]))
    return obj(name, [rect((0.5, 0.5), pos, (count * spacing, size), pivot=(0.5, 0.5)),
                      image("#00000000", raycast=False)], marks)


def unlock_button(path, badge_offset, badge_size):
    """The unlock button with its price; its lock badge sits over the picture of the locked item, so
    both show and hide together."""
    b = f"{path}/UnlockBtn"
    return button("UnlockBtn", path, "#C9831E", (0.5, 0), (0, 26), (300, 84), [
        icon("Lock", "Lock", (-104, 0), 44),
        icon("Coin", "Coin", (-44, 0), 46),
        label("Price", (70, 0), (170, 70), "", 38, WHITE, MIDDLE_LEFT, True, pivot=(0.5, 0.5)),
        obj("LockBadge", [rect((0.5, 0.5), badge_offset, (badge_size, badge_size), pivot=(0.5, 0.5)),
                          image(LOCK_BADGE, "Circle", raycast=False)],
            [icon("Icon", "Lock", (0, 4), badge_size * 0.56, GOLD)]),
    ], corner=24), f"{b}/Price#Text"


def card(name, children, pos=(300, 20), size=(480, 430)):
    return obj(name, [rect((0.5, 0.5), pos, size, pivot=(0.5, 0.5)), image(CARD, corner=30, raycast=False)], children)


# ---------------------------------------------------------------------------------------------
# The garage

def garage():
    p = f"{UI}/TankPanel"
    c = f"{p}/InfoCard"
    rows = []
    for i, (name, sprite, tint) in enumerate([("SpeedStars", "Bolt", "#7FD1FF"), ("BulletStars", "Shell", "#FF9B6A"),
                                              ("HeartStars", "Heart", "#FF6B7F")]):
        y = 170 - i * 68
        rows.append(obj(f"Rating{i}", [rect((0.5, 0.5), (0, y), (420, 60), pivot=(0.5, 0.5)), image(ROW, corner=16, raycast=False)], [
            icon("Icon", sprite, (-170, 0), 44, tint),
            toggle_row(f"{c}/Rating{i}", name, (36, 0), 5, 58, 44, "Star", DIM_STAR, GOLD),
        ]))
    unlock, price = unlock_button(c, (-550, 190), 132)
    info = card("InfoCard", rows + [
        label("Description", (0, -52), (450, 96), "", 26, WHITE, MIDDLE_CENTER),
        unlock,
    ], size=(480, 460))
    manager = comp("TankPreViewManager", m_TankPreViewSpawn="Turntable/Spawn",
                   nextBtn=f"{p}/NextBtn#Button", prevBtn=f"{p}/PrevBtn#Button",
                   speedStars=f"{c}/Rating0/SpeedStars#Image", bulletStars=f"{c}/Rating1/BulletStars#Image",
                   heartStars=f"{c}/Rating2/HeartStars#Image", infoText=f"{c}/Description#Text",
                   tankList="Data/TankList", maxSpeed=20, maxBullet=250, maxHeart=400,
                   unlockBtn=f"{c}/UnlockBtn#Button", unlockNeedText=price,
                   unlockSuccessClip="Audio/unlock_success", canNotAffordClip="Audio/can_not_afford")
    # The panel itself draws nothing: the turntable shows through its left half.
    return obj("TankPanel", [stretch(), image("#00000000", raycast=False), manager], [
        arrow("PrevBtn", p, "ArrowLeft", -590),
        arrow("NextBtn", p, "Arrow", 590),
        info,
    ])


# ---------------------------------------------------------------------------------------------
# Mission select

def mission_select():
    p = f"{UI}/MissionPanel"
    c = f"{p}/InfoCard"
    unlock, price = unlock_button(c, (-570, 190), 132)
    info = card("InfoCard", [
        obj("Header", [rect((0.5, 1), (0, 0), (480, 96), pivot=(0.5, 1)), image(HEADER, corner=30, raycast=False)]),
        label("Title", (0, -12), (440, 72), "", 44, WHITE, MIDDLE_CENTER, True, anchor=(0.5, 1), pivot=(0.5, 1)),
        toggle_row(c, "Medals", (0, 96), 3, 84, 66, "Medal", "#1C2029", WHITE),
        label("Description", (0, -40), (450, 120), "", 26, WHITE, MIDDLE_CENTER),
        unlock,
    ], size=(480, 460))
    picture = obj("PreviewFrame", [rect((0.5, 0.5), (-270, 20), (540, 320), pivot=(0.5, 0.5)), image(ROW, corner=18, raycast=False)], [
        obj("Preview", [rect((0.5, 0.5), (0, 0), (520, 300), pivot=(0.5, 0.5)), image(WHITE, raycast=False, cornerRadius=10)]),
    ])
    manager = comp("MapPreViewManager", missionTitle=f"{c}/Title#Text", medalSlider=f"{c}/Medals",
                   infoText=f"{c}/Description#Text", prevBtn=f"{p}/PrevBtn#Button", nextBtn=f"{p}/NextBtn#Button",
                   unlockBtn=f"{c}/UnlockBtn#Button", unLockNeedText=price, mapPreview=f"{p}/PreviewFrame/Preview#Image",
                   mapList="Data/MapList", unlockSuccessClip="Audio/unlock_success", canNotAffordClip="Audio/can_not_afford",
                   lockedPreviewTint="#23272F")
    # An opaque backdrop: the garage's tank must not show through mission select.
    return obj("MissionPanel", [stretch(), image(BACKGROUND, raycast=False), manager], [
        arrow("PrevBtn", p, "ArrowLeft", -590),
        arrow("NextBtn", p, "Arrow", 590),
        picture,
        info,
    ], active=False)


# ---------------------------------------------------------------------------------------------
# The bars above and below the panels, and the dialog

def top_bar():
    video = button("WatchVideoBtn", UI, "#6B3FA0", (0, 1), (24, -22), (330, 86), [
        icon("Icon", "Video", (-122, 0), 56),
        label("Text", (42, 14), (230, 40), "", 26, WHITE, MIDDLE_LEFT, True, pivot=(0.5, 0.5)),
        label("GetText", (42, -18), (230, 36), "", 24, GOLD, MIDDLE_LEFT, True, pivot=(0.5, 0.5)),
    ], pivot=(0, 1))
    # The coin label opens the coin dialog.
    coins = button("CoinBox", UI, CARD, (1, 1), (-126, -24), (240, 82), [
        icon("CoinIcon", "Coin", (44, 0), 58, anchor=(0, 0.5)),
        label("CoinText", (84, 0), (146, 64), "", 38, GOLD, MIDDLE_LEFT, True, anchor=(0, 0.5), pivot=(0, 0.5)),
    ], corner=41)
    settings = button("SettingBtn", UI, SLATE, (1, 1), (-22, -22), (86, 86), [icon("Icon", "Gear", (0, 0), 56)],
                      corner=24, pivot=(1, 1))
    return [video, coins, settings]


def bottom_bar():
    back = button("BackBtn", UI, SLATE, (0, 0), (40, 28), (270, 92), [
        label("Text", (0, 0), (270, 92), "", 38, WHITE, MIDDLE_CENTER, True)], pivot=(0, 0))
    cont = button("ContinueBtn", UI, GREEN, (1, 0), (-40, 28), (330, 92), [
        label("Text", (0, 0), (330, 92), "", 40, WHITE, MIDDLE_CENTER, True)], pivot=(1, 0))
    return [back, cont]


def dialog():
    d = f"{UI}/Dialog"
    c = f"{d}/Card"
    s = f"{c}/SettingContent"
    box = obj("Card", [rect((0.5, 0.5), (0, 0), (680, 460), pivot=(0.5, 0.5)), image("#141A25", corner=28)], [
        obj("Header", [rect((0.5, 1), (0, 0), (680, 92), pivot=(0.5, 1)), image(HEADER, corner=28, raycast=False)]),
        label("Title", (0, -14), (520, 64), "", 38, WHITE, MIDDLE_CENTER, True, anchor=(0.5, 1), pivot=(0.5, 1)),
        button("CloseBtn", c, SLATE, (1, 1), (-16, -12), (68, 68), [icon("Icon", "Cross", (0, 0), 40)], corner=20,
               pivot=(1, 1)),
        obj("HintContent", [rect((0.5, 0.5), (0, -46), (620, 260), pivot=(0.5, 0.5))], [
            label("HintText", (0, 0), (600, 240), "", 34, WHITE, MIDDLE_CENTER)]),
        # The settings rows; the dialog's title and close button serve them too.
        obj("SettingContent", [rect((0.5, 0.5), (0, -46), (620, 320), pivot=(0.5, 0.5)), setting_manager(s)],
            setting_rows(s, width=620, top=-8, step=80), active=False),
    ])
    # The dim backdrop catches every touch outside the card while the dialog is open.
    return obj("Dialog", [stretch(), image("#05070CC8")], [box], active=False)


def controllers():
    return [
        comp("LobbyManager", m_TankPreViewPanel=f"{UI}/TankPanel#Image", m_MissionPreViewPanel=f"{UI}/MissionPanel#Image",
             m_BackBtn=f"{UI}/BackBtn#Button", m_ContinueBtn=f"{UI}/ContinueBtn#Button",
             m_CoinText=f"{UI}/CoinBox/CoinText#Text", m_BackBtnText=f"{UI}/BackBtn/Text#Text", mapList="Data/MapList"),
        comp("LobbyDialogManager", m_Dialog=f"{UI}/Dialog", m_TitleText=f"{UI}/Dialog/Card/Title#Text",
             m_SettingContent=f"{UI}/Dialog/Card/SettingContent", m_HintContent=f"{UI}/Dialog/Card/HintContent",
             m_HintText=f"{UI}/Dialog/Card/HintContent/HintText#Text", m_CloseBtn=f"{UI}/Dialog/Card/CloseBtn#Button",
             m_SettingBtn=f"{UI}/SettingBtn#Button"),
        comp("LobbyI18NManager", watchVideoText=f"{UI}/WatchVideoBtn/Text#Text",
             watchVideoGetText=f"{UI}/WatchVideoBtn/GetText#Text", quitText=f"{UI}/BackBtn/Text#Text",
             continueText=f"{UI}/ContinueBtn/Text#Text"),
        comp("LobbyKeyControls", backBtn=f"{UI}/BackBtn#Button", continueBtn=f"{UI}/ContinueBtn#Button",
             dialog=f"{UI}/Dialog", dialogCloseBtn=f"{UI}/Dialog/Card/CloseBtn#Button",
             coinDialog=f"{UI}/CoinDialog", coinDialogCloseBtn=f"{UI}/CoinDialog/Card/CloseBtn#Button",
             tankPanel=f"{UI}/TankPanel", missionPanel=f"{UI}/MissionPanel",
             tankPrevBtn=f"{UI}/TankPanel/PrevBtn#Button", tankNextBtn=f"{UI}/TankPanel/NextBtn#Button",
             missionPrevBtn=f"{UI}/MissionPanel/PrevBtn#Button", missionNextBtn=f"{UI}/MissionPanel/NextBtn#Button"),
    ] + rewarded_video([f"{UI}/WatchVideoBtn#Button", f"{UI}/CoinDialog/Card/WatchVideoBtn#Button"])


def lobby():
    canvas = obj(UI, [comp("RectTransform"), comp("Canvas", renderMode=0)] + controllers(),
                 [garage(), mission_select()] + top_bar() + bottom_bar() +
                 # Every display of an unlocked tank or mission saves: a failed save shows between
                 # the back and continue buttons.
                 [save_hint(UI, bottom=50, width=560), dialog(), coin_dialog(UI, [f"{UI}/CoinBox#Button"])])
    turntable = obj("Turntable", [comp("TankRotator", m_XAnimatingRotationSpeed=20.0)], [
        obj("Plinth", [mesh(CYLINDER, "#3C4656", (5.2, 0.2, 5.2))], position=(0, -0.1, 0)),
        obj("Rim", [mesh(CYLINDER, "#566175", (5.5, 0.12, 5.5))], position=(0, -0.16, 0)),
        # The spawn point holds nothing but the preview model.
        obj("Spawn"),
    ], position=TURNTABLE, rotation=(0, 215, 0))
    return [
        {"template": "Prefabs/Services", "name": "Services"},
        obj("Main Camera", [comp("Camera", orthographic=False, fieldOfView=CAMERA["fov"], nearClip=0.3, farClip=120,
                                 backgroundColor=BACKGROUND)],
            position=CAMERA["position"], rotation=CAMERA["rotation"]),
        # The mission scenes' sun: the garage shows a tank as it looks in battle.
        obj("Sun", [comp("Light", shadows=True, intensity=1.0, fogStart=90, fogEnd=220)], rotation=(50, -35, 0)),
        obj("Floor", [mesh(BOX, "#2F3846", (500, 1, 500), shadows=False)], position=(0, -0.72, 0)),
        turntable,
        canvas,
    ]
