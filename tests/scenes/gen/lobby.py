"""Scenes/Lobby as a front door: the persistent services, a title, the coin count and one button that
starts the profile's current mission. A tank on a plinth behind it is only drawn."""
from battle_canvas import CARD, GOLD, GREEN, MIDDLE_CENTER, MIDDLE_LEFT, WHITE, image, rect, stretch, text
from props import BOX, CYLINDER, mesh
from scenelib import comp, obj


def lobby():
    ui = "LobbyCanvas"
    play = obj("PlayBtn", [rect((0.5, 0), (0, 70), (420, 100)), image(GREEN, corner=24),
                           comp("Button", targetGraphic=f"{ui}/PlayBtn#Image"), comp("EventTrigger"),
                           comp("UIButtonAudio")],
               [obj("Text", [rect((0.5, 0.5), (0, 0), (420, 100)), text("Continue", 42, WHITE, MIDDLE_CENTER, True)])])
    canvas = obj(ui, [comp("RectTransform"), comp("Canvas", renderMode=0),
                      comp("FrontDoor", playBtn=f"{ui}/PlayBtn#Button", playBtnText=f"{ui}/PlayBtn/Text#Text",
                           coinText=f"{ui}/CoinBox/CoinText#Text", missionText=f"{ui}/MissionText#Text",
                           mapList="Data/MapList")], [
        obj("TitleBand", [rect((0.5, 1), (0, -28), (680, 132)), image(CARD, corner=34, raycast=False)], [
            obj("Title", [rect((0.5, 0.5), (0, 0), (720, 120)), text("TANK BATTLE", 76, WHITE, MIDDLE_CENTER, True)]),
        ]),
        obj("CoinBox", [rect((1, 1), (-30, -30), (220, 70)), image(CARD, corner=35, raycast=False)], [
            obj("CoinIcon", [rect((0, 0.5), (38, 0), (54, 54), pivot=(0.5, 0.5)), image("#FFFFFF", "Coin", raycast=False)]),
            obj("CoinText", [rect((0, 0.5), (76, 0), (130, 60), pivot=(0, 0.5)), text("", 36, GOLD, MIDDLE_LEFT, True)]),
        ]),
        obj("MissionText", [rect((0.5, 0), (0, 186), (600, 56)), text("", 38, WHITE, MIDDLE_CENTER, True)]),
        play,
    ])
    tank = obj("ShowTank", children=[
        obj("Plinth", [mesh(CYLINDER, "#3C4656", (6, 0.15, 6))], position=(0, 0.15, 0)),
        obj("Hull", [mesh(BOX, "#3A7BD5", (2.2, 0.8, 3.4))], position=(0, 1.0, 0)),
        obj("TrackLeft", [mesh(BOX, "#2B2F36", (0.6, 0.7, 3.6))], position=(-1.3, 0.95, 0)),
        obj("TrackRight", [mesh(BOX, "#2B2F36", (0.6, 0.7, 3.6))], position=(1.3, 0.95, 0)),
        obj("Turret", [mesh(BOX, "#2F6AB8", (1.5, 0.6, 1.6))], position=(0, 1.7, -0.1)),
        obj("Gun", [mesh(CYLINDER, "#2B2F36", (0.25, 1.1, 0.25))], position=(0, 1.75, 1.6), rotation=(90, 0, 0)),
    ], position=(0, 0, 0), rotation=(0, 35, 0))
    return [
        {"template": "Prefabs/Services", "name": "Services"},
        obj("Main Camera", [comp("Camera", orthographic=True, orthographicSize=6.5, backgroundColor="#27303D")],
            position=(0, 20, -20), rotation=(45, 0, 0)),
        obj("Sun", [comp("Light", shadows=True)], rotation=(50, -35, 0)),
        obj("Floor", [mesh(BOX, "#2F3846", (80, 1, 80), shadows=False)], position=(0, -0.5, 0)),
        tank,
        canvas,
    ]
