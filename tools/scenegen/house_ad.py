"""The house advert template Prefabs/HouseAd: a stage far from any scene (its own camera above the
scene's, a turntable for a locked tank) under a full-screen overlay that catches every touch, with
the countdown, a close button, the advertised item's title, description, star ratings and price, and
a bar that fills while the clip runs. HouseAdPlayer fills every text from the language files."""
from battle_canvas import (CARD, GOLD, HEADER, MIDDLE_CENTER, MIDDLE_LEFT, SLATE, WHITE, button, image, rect,
                           stretch, text)
from props import BOX, CYLINDER, mesh
from scenelib import comp, obj

ROOT = "HouseAd"
STAGE = (5000, 0, 5000)  # far outside every scene's floor and fog
STARS = 5


def star_row(name, y):
    p = f"{ROOT}/Canvas/Info/{name}"
    return obj(name, [rect((0, 1), (30, y), (400, 44), pivot=(0, 1))], [
        obj("Label", [rect((0, 0.5), (0, 0), (170, 44), pivot=(0, 0.5)), text("", 24, WHITE, MIDDLE_LEFT)]),
    ] + [obj(f"Star{i}", [rect((0, 0.5), (180 + 42 * i, 0), (38, 38), pivot=(0, 0.5)),
                          image("#3A4254", "Star", raycast=False)]) for i in range(STARS)])


def overlay():
    c = f"{ROOT}/Canvas"
    top = obj("TopBar", [rect((0.5, 1), (0, 0), (1280, 88), pivot=(0.5, 1), anchor_max=(0.5, 1)),
                         image("#0B0F17E6", raycast=False)], [
        obj("Countdown", [rect((0, 0.5), (24, 0), (330, 60), pivot=(0, 0.5)), image("#1E2636", corner=30, raycast=False)], [
            obj("Text", [rect((0.5, 0.5), (0, 0), (310, 56)), text("", 28, GOLD, MIDDLE_CENTER, True)])]),
        obj("Title", [rect((0.5, 0.5), (0, 0), (560, 70)), text("", 40, WHITE, MIDDLE_CENTER, True)]),
        button("CloseBtn", f"{c}/TopBar", "", SLATE, (1, 0.5), (-24, 0), (190, 60), 28),
    ])
    top["components"][0]["anchorMin"] = [0, 1]
    top["components"][0]["anchorMax"] = [1, 1]
    top["components"][0]["sizeDelta"] = [0, 88]
    info = obj("Info", [rect((1, 0.5), (-40, 0), (480, 470), pivot=(1, 0.5)), image(CARD, corner=28, raycast=False)], [
        obj("Header", [rect((0.5, 1), (0, 0), (480, 72), pivot=(0.5, 1)), image(HEADER, corner=28, raycast=False)]),
        obj("Name", [rect((0.5, 1), (0, -8), (440, 56), pivot=(0.5, 1)), text("", 32, WHITE, MIDDLE_CENTER, True)]),
        obj("Description", [rect((0.5, 1), (0, -86), (430, 120), pivot=(0.5, 1)), text("", 26, WHITE, MIDDLE_LEFT)]),
        star_row("Speed", -200),
        star_row("Firepower", -246),
        star_row("Armour", -292),
        # The price: the advert's call to action.
        obj("PriceBtn", [rect((0.5, 0), (0, 22), (300, 64), pivot=(0.5, 0)), image("#2FA35A", corner=32),
                         comp("Button", targetGraphic=f"{c}/Info/PriceBtn#Image"), comp("EventTrigger")], [
            obj("Lock", [rect((0, 0.5), (34, 0), (40, 40), pivot=(0.5, 0.5)), image(WHITE, "Lock", raycast=False)]),
            obj("Coin", [rect((0, 0.5), (100, 0), (44, 44), pivot=(0.5, 0.5)), image("#FFFFFF", "Coin", raycast=False)]),
            obj("Text", [rect((0, 0.5), (132, 0), (150, 56), pivot=(0, 0.5)), text("", 34, WHITE, MIDDLE_LEFT, True)]),
        ]),
    ])
    # A locked mission has no model: its card stands where the tank turns.
    mission = obj("MissionCard", [rect((0, 0.5), (60, 10), (560, 360), pivot=(0, 0.5)), image("#1E2636F0", corner=28, raycast=False)], [
        obj("Preview", [stretch(), image("#FFFFFFC0", corner=28, raycast=False, preserveAspect=True)], active=False),
        obj("Lock", [rect((0.5, 1), (0, -40), (96, 96), pivot=(0.5, 1)), image(GOLD, "Lock", raycast=False)]),
        obj("Title", [rect((0.5, 0.5), (0, -30), (520, 90)), text("", 56, WHITE, MIDDLE_CENTER, True)]),
        obj("Medals", [rect((0.5, 0), (0, 36), (240, 64), pivot=(0.5, 0))],
            [obj(f"Medal{i}", [rect((0.5, 0.5), (-76 + 76 * i, 0), (64, 64)), image("#5A6375", "Medal", raycast=False)])
             for i in range(3)]),
    ], active=False)
    bottom = obj("BottomBar", [rect((0, 0), (0, 0), (0, 70), pivot=(0.5, 0), anchor_max=(1, 0)), image("#0B0F17E6", raycast=False)], [
        obj("Reward", [rect((0.5, 0.5), (0, 6), (900, 50)), text("", 28, GOLD, MIDDLE_CENTER, True)]),
        obj("Progress", [rect((0, 0), (0, 0), (0, 8), pivot=(0.5, 0), anchor_max=(1, 0)), image("#2A3344", raycast=False)], [
            obj("Fill", [stretch(), image(GOLD, raycast=False, fillMethod=1, fillAmount=0.0)])]),
    ])
    # The backdrop is clear: the stage shows through, every touch stops here (the clip hides the
    # scene's other canvases while it plays).
    return obj("Canvas", [comp("RectTransform"), comp("Canvas", renderMode=0, sortingOrder=100),
                          image("#00000000")], [top, info, mission, bottom])


def house_ad():
    stage = obj("Stage", children=[
        obj("Camera", [comp("Camera", orthographic=False, fieldOfView=36, nearClip=0.3, farClip=200, depth=50,
                            backgroundColor="#1B2536")], position=(0, 3.6, -11.5), rotation=(15, 0, 0)),
        obj("Floor", [mesh(BOX, "#243044", (400, 1, 400), shadows=False)], position=(0, -0.72, 0)),
        obj("Turntable", children=[
            obj("Plinth", [mesh(CYLINDER, "#3C4656", (5.2, 0.2, 5.2))], position=(0, -0.1, 0)),
            obj("Rim", [mesh(CYLINDER, GOLD, (5.5, 0.12, 5.5))], position=(0, -0.16, 0)),
            obj("Spawn"),
        ], position=(-2.6, 0, 0), rotation=(0, 215, 0)),
    ], position=STAGE)
    info = f"{ROOT}/Canvas/Info"
    player = comp("HouseAdClip",
                  turntable=f"{ROOT}/Stage/Turntable", spawn=f"{ROOT}/Stage/Turntable/Spawn",
                  countdownText=f"{ROOT}/Canvas/TopBar/Countdown/Text#Text",
                  titleText=f"{ROOT}/Canvas/TopBar/Title#Text",
                  closeBtn=f"{ROOT}/Canvas/TopBar/CloseBtn#Button",
                  closeText=f"{ROOT}/Canvas/TopBar/CloseBtn/Text#Text",
                  nameText=f"{info}/Name#Text", descriptionText=f"{info}/Description#Text",
                  starRows=[f"{info}/{r}" for r in ("Speed", "Firepower", "Armour")],
                  starLabels=[f"{info}/{r}/Label#Text" for r in ("Speed", "Firepower", "Armour")],
                  priceBtn=f"{info}/PriceBtn#Button", priceText=f"{info}/PriceBtn/Text#Text",
                  missionCard=f"{ROOT}/Canvas/MissionCard",
                  missionTitleText=f"{ROOT}/Canvas/MissionCard/Title#Text",
                  missionPreview=f"{ROOT}/Canvas/MissionCard/Preview#Image",
                  rewardText=f"{ROOT}/Canvas/BottomBar/Reward#Text",
                  progressFill=f"{ROOT}/Canvas/BottomBar/Progress/Fill#Image")
    return obj(ROOT, [player], [stage, overlay()])
