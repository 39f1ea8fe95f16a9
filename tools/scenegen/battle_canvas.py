"""The battle screen template Prefabs/BattleCanvas: the on-screen controls (stick, fire button, brake,
pause), the round message and the mission dialog (briefing, pause menu, debriefing, settings panel).
Layout units are the canvas's 1280 x 720 reference pixels, +y up."""
from scenelib import comp, obj

ROOT = "BattleCanvas"

WHITE = "#F2F4F8"
MUTED = "#AEB6C4"
GOLD = "#FFC94A"
CARD = "#141A25F5"
HEADER = "#1E2636"
ROW = "#1B2230"
GREEN = "#2FA35A"
AMBER = "#D9822B"
SLATE = "#4A5568"
BLUE = "#2D7FD3"



def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor),
                pivot=list(pivot if pivot is not None else anchor), anchoredPosition=list(pos), sizeDelta=list(size))


def stretch():
    return rect((0, 0), (0, 0), (0, 0), pivot=(0.5, 0.5), anchor_max=(1, 1))


def image(color, sprite=None, corner=0, raycast=True, **extra):
    c = comp("Image", color=color, raycastTarget=raycast, **extra)
    if sprite:
        c["sprite"] = "Sprites/" + sprite
    if corner:
        c["cornerRadius"] = corner
    return c


def text(value, size, color=WHITE, align=4, bold=False, wrap=True):
    return comp("Text", text=value, fontSize=size, color=color, alignment=align, bold=bold, wrap=wrap,
                raycastTarget=False)


UPPER_LEFT, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT = 0, 3, 4, 5


def button(name, path, caption, color, anchor, pos, size, caption_size=30, children=None, caption_key=None):
    """A rounded button with a caption child named "Text"; clicks reach its event trigger. A caption
    that no controller sets names its localisation key."""
    label = [rect((0.5, 0.5), (0, 0), size), text(caption, caption_size, WHITE, MIDDLE_CENTER, True)]
    if caption_key:
        label.append(comp("LocalizedText", key=caption_key))
    kids = [obj("Text", label)]
    return obj(name, [rect(anchor, pos, size), image(color, corner=18),
                      comp("Button", targetGraphic=f"{path}/{name}#Image"),
                      comp("EventTrigger"), comp("UIButtonAudio")], kids + (children or []))


# ---------------------------------------------------------------------------------------------
# The on-screen controls

def hud():
    p = f"{ROOT}/Hud"
    pause = obj("PauseBtn", [rect((0, 1), (24, -24), (92, 92)), image("#10151ECC", corner=22),
                             comp("Button", targetGraphic=f"{p}/PauseBtn#Image"),
                             comp("EventTrigger"), comp("UIButtonAudio")],
                [obj("BarLeft", [rect((0.5, 0.5), (-13, 0), (16, 46)), image(WHITE, corner=5, raycast=False)]),
                 obj("BarRight", [rect((0.5, 0.5), (13, 0), (16, 46)), image(WHITE, corner=5, raycast=False)])])
    message = obj("MessageText", [rect((0.5, 1), (0, -130), (1000, 140)),
                                  text("", 84, "#161B26", MIDDLE_CENTER, True)])
    # The stick: the ring catches the finger; an untouched stick keeps the tank's spawn heading.
    joystick = obj("Joystick", [rect((0, 0), (200, 200), (280, 280), pivot=(0.5, 0.5)),
                                image("#FFFFFFFF", "JoystickRing"),
                                comp("FixedJoystick", background=f"{p}/Joystick#RectTransform",
                                     handle=f"{p}/Joystick/Knob#RectTransform", handleLimit=0.8, pointerUp=True)],
                   [obj("Knob", [rect((0.5, 0.5), (0, 0), (120, 120)), image("#FFFFFFFF", "JoystickKnob", raycast=False)])])
    fire = obj("FireBtn", [rect((1, 0), (-190, 190), (200, 200), pivot=(0.5, 0.5)),
                           image("#D8432FE6", "Circle"),
                           comp("Button", targetGraphic=f"{p}/FireBtn#Image"), comp("EventTrigger")],
               [obj("Rim", [rect((0.5, 0.5), (0, 0), (200, 200)), image("#FFFFFF40", "JoystickRing", raycast=False)]),
                # The charge: a gold ring just outside the button that fills clockwise from the top
                # while the gun charges (the bar over the tank is far from the thumb).
                obj("ChargeRing", [rect((0.5, 0.5), (0, 0), (244, 244)),
                                   image(GOLD, "JoystickRing", raycast=False, fillMethod=2, fillAmount=0.0),
                                   comp("FireChargeRing")]),
                obj("Crosshair", [rect((0.5, 0.5), (0, 0), (104, 104)), image(WHITE, "Crosshair", raycast=False)])])
    # The brake: a parking-brake "P" that lights up red while on.
    brake = obj("BrakeToggle", [rect((1, 0), (-390, 110), (104, 104), pivot=(0.5, 0.5)),
                                image("#10151ECC", "Circle"),
                                comp("Toggle", isOn=False, targetGraphic=f"{p}/BrakeToggle#Image",
                                     graphic=f"{p}/BrakeToggle/On#Image"),
                                comp("EventTrigger"), comp("UIButtonAudio")],
                [obj("On", [rect((0.5, 0.5), (0, 0), (104, 104)), image("#D8432F", "Circle", raycast=False)]),
                 obj("Ring", [rect((0.5, 0.5), (0, 0), (104, 104)), image("#FFFFFF66", "JoystickRing", raycast=False)]),
                 obj("Label", [rect((0.5, 0.5), (0, 2), (104, 104)), text("P", 54, WHITE, MIDDLE_CENTER, True)])])
    return obj("Hud", [stretch()], [message, threats(), status(), joystick, brake, fire, pause, result_banner()])


# Arrows at the screen's edge for enemies out of view; one pooled child per arrow that can show.
THREAT_ARROWS = 8
EDGES = ["Up", "Right", "Down", "Left"]


def threats():
    p = f"{ROOT}/Hud/Threats"
    arrows = [obj(f"Arrow{i}", [rect((0, 0), (0, 0), (64, 64), pivot=(0.5, 0.5)),
                                image(WHITE, "ThreatTankUp", raycast=False)], active=False) for i in range(THREAT_ARROWS)]
    return obj("Threats", [stretch(), comp("ThreatIndicators", arrows=[f"{p}/Arrow{i}#Image" for i in range(THREAT_ARROWS)],
                                           tankSprites=[f"Sprites/ThreatTank{e}" for e in EDGES],
                                           keyTargetSprites=[f"Sprites/ThreatKey{e}" for e in EDGES])], arrows)


def status():
    """Top centre: how many enemies are left, and the mission clock against the time-limit medal."""
    p = f"{ROOT}/Hud/Status"
    return obj("Status", [rect((0.5, 1), (0, -18), (460, 64), pivot=(0.5, 1)), image("#10151ECC", corner=22, raycast=False)], [
        obj("EnemiesLeft", [rect((0, 0.5), (22, 0), (210, 56), pivot=(0, 0.5)), text("", 30, WHITE, MIDDLE_LEFT, True),
                            comp("EnemiesLeftCounter", label=f"{p}/EnemiesLeft#Text")]),
        obj("Clock", [rect((1, 0.5), (-22, 0), (210, 56), pivot=(1, 0.5)), text("", 30, GOLD, MIDDLE_RIGHT, True),
                      comp("MissionClock", label=f"{p}/Clock#Text")]),
    ])


def result_banner():
    """The VICTORY / DEFEAT strip of the result moment, over the battlefield before the card comes."""
    p = f"{ROOT}/Hud/ResultBanner"
    c = f"{ROOT}/Dialog/Card"
    return obj("ResultBanner", [rect((0, 0.5), (0, 40), (0, 190), pivot=(0.5, 0.5), anchor_max=(1, 0.5)),
                                comp("ResultBanner", bannerText=f"{p}/Text#Text", backdrop=f"{p}/Backdrop#Image",
                                     reasonText=f"{c}/ResultLine#Text", card=f"{c}#RectTransform")], [
        # See-through enough that the last explosion shows behind the word.
        obj("Backdrop", [stretch(), image("#0B0F1799", raycast=False)]),
        obj("Text", [stretch(), text("", 132, GOLD, MIDDLE_CENTER, True, wrap=False)]),
    ])


# ---------------------------------------------------------------------------------------------
# The mission dialog

# The dialog card is wide and its texts large enough to read on a phone-sized 854 x 480 screen
# (two thirds of the reference size); the main objective's row holds three wrapped lines.
CARD_WIDTH = 1040
ROW_WIDTH = 960
OBJECTIVE_TEXT = 30


def objective_row(i, y, height=84):
    p = f"{ROOT}/Dialog/Card/Objective{i}"
    return obj(f"Objective{i}", [rect((0.5, 1), (0, y), (ROW_WIDTH, height), pivot=(0.5, 1)), image(ROW, corner=16, raycast=False)], [
        # The burst behind the medal is the reveal's particle effect.
        obj("Burst", [rect((0, 0.5), (52, 0), (100, 100), pivot=(0.5, 0.5)), image("#FFD24A8C", "Star", raycast=False)],
            active=False),
        obj("Medal", [rect((0, 0.5), (52, 0), (66, 66), pivot=(0.5, 0.5)), image("#5A6375B0", "Medal", raycast=False),
                      comp("Toggle", isOn=False, interactable=False, graphic=f"{p}/Medal/Earned#Image"),
                      comp("EarnedBeforeMedal", rewardLabel=f"{p}/Reward#Text", mark=f"{p}/Medal/EarnedBefore")],
            # A medal from an earlier play: muted gold, not the grey of one still to win.
            [obj("EarnedBefore", [rect((0.5, 0.5), (0, 0), (66, 66)), image("#C8A96AD0", "Medal", raycast=False)], active=False),
             obj("Earned", [rect((0.5, 0.5), (0, 0), (66, 66)), image("#FFFFFF", "Medal", raycast=False)])]),
        obj("Text", [rect((0, 0.5), (100, 0), (ROW_WIDTH - 250, height - 4), pivot=(0, 0.5)),
                     text("", OBJECTIVE_TEXT, WHITE, MIDDLE_LEFT)]),
        obj("CoinIcon", [rect((1, 0.5), (-122, 0), (42, 42), pivot=(0.5, 0.5)), image("#FFFFFF", "Coin", raycast=False)]),
        obj("Reward", [rect((1, 0.5), (-20, 0), (76, 60), pivot=(1, 0.5)), text("", 30, GOLD, MIDDLE_RIGHT, True)]),
    ])


def setting_rows(b, width=660, top=-112, step=78):
    """The four settings rows (music, effects, auto-aim, quality) for a box at path `b`: caption,
    control and readable value; their texts come from SettingManager."""

    def caption(w=230):
        return obj("Caption", [rect((0, 0.5), (0, 0), (w, 60), pivot=(0, 0.5)), text("", 26, WHITE, MIDDLE_LEFT)])

    def slider_row(name, y, value, maximum=1.0, whole=False):
        s = f"{b}/{name}"
        track = width - 410
        return obj(name, [rect((0.5, 1), (0, y), (width, 64), pivot=(0.5, 1))], [
            caption(),
            obj("Slider", [rect((0, 0.5), (240, 0), (track, 18), pivot=(0, 0.5)), image("#2A3344", corner=9),
                           comp("Slider", minValue=0, maxValue=maximum, wholeNumbers=whole, value=value,
                                fillRect=f"{s}/Slider/FillArea/Fill#RectTransform",
                                handleRect=f"{s}/Slider/HandleArea/Handle#RectTransform",
                                targetGraphic=f"{s}/Slider/HandleArea/Handle#Image")], [
                obj("FillArea", [rect((0, 0), (0, 0), (0, 0), pivot=(0.5, 0.5), anchor_max=(1, 1))], [
                    obj("Fill", [rect((0, 0), (0, 0), (0, 0), pivot=(0.5, 0.5), anchor_max=(0, 1)),
                                 image(GOLD, corner=9, raycast=False)])]),
                obj("HandleArea", [rect((0, 0), (0, 0), (0, 0), pivot=(0.5, 0.5), anchor_max=(1, 1))], [
                    obj("Handle", [rect((0, 0), (0, 0), (36, 36), pivot=(0.5, 0.5), anchor_max=(0, 1)),
                                   image("#FFFFFF", "Circle")])])]),
            obj("Value", [rect((1, 0.5), (0, 0), (170, 60), pivot=(1, 0.5)), text("", 26, GOLD, MIDDLE_RIGHT, True)]),
        ])

    toggle = obj("AutoAim", [rect((0.5, 1), (0, top - 2 * step), (width, 64), pivot=(0.5, 1))], [
        caption(400),
        obj("Toggle", [rect((1, 0.5), (0, 0), (52, 52), pivot=(1, 0.5)), image("#2A3344", corner=12),
                       comp("Toggle", isOn=True, targetGraphic=f"{b}/AutoAim/Toggle#Image",
                            graphic=f"{b}/AutoAim/Toggle/Check#Image"), comp("UIButtonAudio")],
            [obj("Check", [rect((0.5, 0.5), (0, 0), (40, 40)), image(GOLD, "Check", raycast=False)])]),
    ])
    return [slider_row("Music", top, 1.0), slider_row("Effects", top - step, 1.0), toggle,
            slider_row("Quality", top - 3 * step, 4, 4, True)]


def setting_manager(b, **texts):
    """The SettingManager of the rows under `b`; `texts` names the title and close captions if any."""
    return comp("SettingManager",
                musicSlider=f"{b}/Music/Slider#Slider", effectSlider=f"{b}/Effects/Slider#Slider",
                breakToggle=f"{b}/AutoAim/Toggle#Toggle", qualitySlider=f"{b}/Quality/Slider#Slider",
                musicText=f"{b}/Music/Caption#Text", effectText=f"{b}/Effects/Caption#Text",
                breakText=f"{b}/AutoAim/Caption#Text", qualityText=f"{b}/Quality/Caption#Text",
                musicValueText=f"{b}/Music/Value#Text", effectValueText=f"{b}/Effects/Value#Text",
                qualityValueText=f"{b}/Quality/Value#Text", **texts)


def settings_panel():
    """The battle's settings panel; its SettingManager binds the controls to the preferences and sets
    every caption and value label from the language files."""
    p = f"{ROOT}/Dialog/SettingPanel"
    b = f"{p}/Box"
    box = obj("Box", [rect((0.5, 0.5), (0, 0), (740, 540)), image("#141A25", corner=28)], [
        obj("Header", [rect((0.5, 1), (0, 0), (740, 84), pivot=(0.5, 1)), image(HEADER, corner=28, raycast=False)]),
        obj("Title", [rect((0.5, 1), (0, -14), (660, 56), pivot=(0.5, 1)), text("", 36, WHITE, MIDDLE_CENTER, True)]),
    ] + setting_rows(b) + [
        button("CloseBtn", f"{p}/Box", "", SLATE, (0.5, 0), (0, 30), (240, 72)),
    ])
    manager = setting_manager(b, titleText=f"{b}/Title#Text", closeText=f"{b}/CloseBtn/Text#Text")
    # The panel dims the whole dialog under it and catches every touch outside its box.
    return obj("SettingPanel", [stretch(), image("#05070CC0"), manager], [box], active=False)


def dialog():
    d = f"{ROOT}/Dialog"
    c = f"{d}/Card"
    coin_box = obj("CoinBox", [rect((0, 1), (24, -22), (190, 56)), image("#0B0F17", corner=28, raycast=False)], [
        obj("CoinParticle", [rect((0, 0.5), (30, 0), (74, 74), pivot=(0.5, 0.5)), image("#FFD24A99", "Star", raycast=False)],
            active=False),
        obj("CoinIcon", [rect((0, 0.5), (30, 0), (44, 44), pivot=(0.5, 0.5)), image("#FFFFFF", "Coin", raycast=False)]),
        obj("CoinText", [rect((0, 0.5), (62, 0), (120, 50), pivot=(0, 0.5)), text("0", 30, GOLD, MIDDLE_LEFT, True)]),
    ])
    start_group = obj("StartGroup", [stretch()], [
        button("StartBtn", f"{c}/StartGroup", "Start", GREEN, (0.5, 0), (130, 34), (440, 84), 36),
    ])
    finish_group = obj("FinishGroup", [stretch()], [
        button("RetryBtn", f"{c}/FinishGroup", "Retry", AMBER, (0.5, 0), (0, 34), (220, 84)),
        button("ContinueBtn", f"{c}/FinishGroup", "Continue", GREEN, (0.5, 0), (250, 34), (220, 84)),
        button("SettingBtn", f"{c}/FinishGroup", "", SLATE, (1, 1), (-24, -22), (170, 56), 24, caption_key="settings"),
    ], active=False)
    card = obj("Card", [rect((0.5, 0.5), (0, 0), (CARD_WIDTH, 664)), image(CARD, corner=30)], [
        obj("Header", [rect((0.5, 1), (0, 0), (CARD_WIDTH, 100), pivot=(0.5, 1)), image(HEADER, corner=30, raycast=False)]),
        obj("Title", [rect((0.5, 1), (0, -14), (380, 72), pivot=(0.5, 1)), text("", 46, WHITE, MIDDLE_CENTER, True)]),
        coin_box,
        obj("PrimaryText", [rect((0, 1), (42, -110), (700, 40)), text("", 28, GOLD, MIDDLE_LEFT, True)]),
        objective_row(0, -152, 120),
        obj("SecondaryText", [rect((0, 1), (42, -280), (700, 40)), text("", 28, GOLD, MIDDLE_LEFT, True)]),
        objective_row(1, -322),
        objective_row(2, -416),
        # The reason of a loss, between the objectives and the buttons.
        obj("ResultLine", [rect((0.5, 1), (0, -502), (ROW_WIDTH, 40), pivot=(0.5, 1)),
                           text("", 28, "#FF8A7A", MIDDLE_CENTER, True)], active=False),
        button("QuitBtn", c, "Quit", SLATE, (0.5, 0), (-250, 34), (220, 84)),
        start_group,
        finish_group,
        button("Back2GameBtn", c, "", BLUE, (0.5, 0), (250, 34), (220, 84), caption_key="back"),
    ])
    return obj("Dialog", [stretch(), image("#05070CA0")], [card, settings_panel()])


def dialog_manager():
    d = f"{ROOT}/Dialog"
    c = f"{d}/Card"
    rows = [f"{c}/Objective{i}" for i in range(3)]
    return comp("LevelDailogManager",
                objectiveTexts=[f"{r}/Text#Text" for r in rows],
                coinTexts=[f"{r}/Reward#Text" for r in rows],
                coinImages=[f"{r}/CoinIcon#Image" for r in rows],
                objectiveToggles=[f"{r}/Medal#Toggle" for r in rows],
                particles=[f"{r}/Burst" for r in rows],
                settingBtn=f"{c}/FinishGroup/SettingBtn#Button",
                closeSettingBtn=f"{d}/SettingPanel/Box/CloseBtn#Button",
                settingPanel=f"{d}/SettingPanel#Image",
                back2GameBtn=f"{c}/Back2GameBtn#Button",
                startBtnGroup=f"{c}/StartGroup",
                finishBtnGroup=f"{c}/FinishGroup",
                dialogPanel=f"{d}#Image",
                missionTitle=f"{c}/Title#Text",
                primaryText=f"{c}/PrimaryText#Text",
                secondaryText=f"{c}/SecondaryText#Text",
                retryBtnText=f"{c}/FinishGroup/RetryBtn/Text#Text",
                continueBtnText=f"{c}/FinishGroup/ContinueBtn/Text#Text",
                startBtnText=f"{c}/StartGroup/StartBtn/Text#Text",
                quitBtnText=f"{c}/QuitBtn/Text#Text",
                continueBtn=f"{c}/FinishGroup/ContinueBtn#Button",
                coinParticle=f"{c}/CoinBox/CoinParticle",
                coinText=f"{c}/CoinBox/CoinText#Text")


def save_hint(root=ROOT, bottom=6, width=600):
    """The notice that progress could not be saved: a pill at the bottom centre, between the stick and
    the fire button in battle and under the dialog's buttons in the debriefing, shown by its
    SaveFailedHint for a few seconds after a failed save. Clicks pass through it. `root` is the path
    of the canvas it goes on."""
    h = f"{root}/SaveHint"
    box = obj("Box", [rect((0.5, 0), (0, bottom), (width, 46), pivot=(0.5, 0)), image("#8A2323F2", corner=16, raycast=False)],
              [obj("Text", [rect((0.5, 0.5), (0, 0), (width - 20, 42)), text("Progress could not be saved.", 26, WHITE,
                                                                      MIDDLE_CENTER, True)])],
              active=False)
    return obj("SaveHint", [stretch(), comp("SaveFailedHint", panel=f"{h}/Box", label=f"{h}/Box/Text#Text",
                                             showSeconds=5.0)], [box])


def battle_canvas():
    return obj(ROOT, [comp("RectTransform"), comp("Canvas", renderMode=0), dialog_manager(), comp("FocusPause")],
               [hud(), dialog(), save_hint()])


# ---------------------------------------------------------------------------------------------
# The air strike countdown (missions with a helicopter or a rocket): a card at the top right, clear of
# the pause button, the round message and the controls; drawn under the mission dialog.

URGENT = "#FF4A3A"


def countdown_canvas(seconds):
    """`seconds`: the strike's countdown, shown as the number until the battle starts it."""
    # The title may take two lines (long in some languages); the number sits under it.
    card = obj("Countdown", [rect((1, 1), (-24, -24), (360, 168)), image("#10151ED9", corner=22, raycast=False)], [
        obj("Title", [rect((0.5, 1), (0, -8), (330, 60), pivot=(0.5, 1)), text("", 25, MUTED, MIDDLE_CENTER, True)]),
        # The whole seconds left; the flyer writes them, the pulse colours the last ones.
        obj("Number", [rect((0.5, 0), (0, 4), (330, 100), pivot=(0.5, 0)), text(str(int(seconds)), 80, WHITE, MIDDLE_CENTER, True, False),
                       comp("CountDownPulse", urgentSeconds=5, normalColor=WHITE, urgentColor=URGENT,
                            pulseScale=1.35, pulseSeconds=0.45)]),
    ])
    return obj("StrikeCanvas", [comp("RectTransform"), comp("Canvas", renderMode=0, sortingOrder=-1)], [card])


# Paths of the controls, as the battle director of a mission scene references them.
def director_fields(instance=ROOT):
    h = f"{instance}/Hud"
    c = f"{instance}/Dialog/Card"
    return dict(m_MessageText=f"{h}/MessageText#Text", fireBtn=f"{h}/FireBtn#Button",
                joystick=f"{h}/Joystick#FixedJoystick", m_BreakToggle=f"{h}/BrakeToggle#Toggle",
                startBtn=f"{c}/StartGroup/StartBtn#Button", quitBtn=f"{c}/QuitBtn#Button",
                back2GameBtn=f"{c}/Back2GameBtn#Button", pauseBtn=f"{h}/PauseBtn#Button",
                retryBtn=f"{c}/FinishGroup/RetryBtn#Button", continueBtn=f"{c}/FinishGroup/ContinueBtn#Button",
                dialogPanel=f"{instance}/Dialog#Image")
