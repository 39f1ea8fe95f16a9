"""One mission scene: scenery, spawn points, patrol rings, camera rig, sun, battle director, battle screen,
for defend missions the defended volume at the player's base, and for air strike missions the strike's
controller, the target volume on the flight path and the countdown card."""
from battle_canvas import countdown_canvas, director_fields
from scenelib import TRIGGERS, comp, obj

PLAYER_COLOR = "#3A7BD5"
# Enemy tints stay in warm earth colours, away from the enemies' pink health bars and arrows.
ENEMY_COLORS = ["#B8432F", "#8A5A2B", "#C27A1A", "#7D7A2E", "#A23B3B", "#4F6B2A"]


def targeting():
    """The auto-aim marker: a glowing ring of four brackets on the ground under the picked enemy."""
    bars = []
    for i, (x, z, w, d) in enumerate([(0, 2.2, 1.6, 0.32), (2.2, 0, 0.32, 1.6), (0, -2.2, 1.6, 0.32), (-2.2, 0, 0.32, 1.6)]):
        bars.append(obj(f"Bracket{i}", [comp("MeshRenderer", mesh=0, color="#FFE14D", size=[w, 0.05, d], emissive=0.8,
                                             castShadows=False)], position=(x, 0.05, z)))
    ring = obj("Ring", [comp("MeshRenderer", mesh=1, color="#FFE14D59", size=[3.6, 0.01, 3.6], emissive=0.5, castShadows=False)],
               position=(0, 0.02, 0))
    return obj("Targeting", [comp("AutoAimMarker", marker="Targeting/AutoAimMarker")],
               [obj("AutoAimMarker", children=[ring] + bars, active=False)])


class Enemy:
    def __init__(self, spawn, heading, ring, template="Prefabs/EnemyTank", start=0, hunt=None):
        self.spawn = spawn      # (x, z)
        self.heading = heading  # degrees, 0 = +z
        self.ring = ring        # patrol points (x, z), in visiting order
        self.template = template
        self.start = start
        self.hunt = hunt        # seconds without contact before it looks at our base; None: the template's


class Layout:
    """One map: its scenery, size and player start, how the camera frames it, and (for a defence or an air
    strike) where the base or the flyer's pad is. The enemies come from the mission's roster."""
    def __init__(self, scenery, size, player=(0, -34), heading=0, camera_size=17.5, defended=None, strike=None,
                 background="#8FA7B8", light=(50, -35, 0)):
        self.scenery = scenery
        self.size = size
        self.player = player
        self.heading = heading
        self.camera_size = camera_size
        self.defended = defended  # (x, z, width, depth) of the base volume
        self.strike = strike      # a Strike whose slot the roster decides
        self.background = background
        self.light = light


class Strike:
    """An air strike: the flyer in enemy slot `slot`, its countdown, and the target volume (x, y, z) of
    `size` that its flight passes through on the way to the defended place."""
    def __init__(self, kind, slot, countdown, volume, size):
        self.kind = kind  # "Helicopter" or "Rocket"
        self.slot = slot
        self.countdown = countdown
        self.volume = volume
        self.size = size


def strike_objects(mission_id, strike):
    number = "StrikeCanvas/Countdown/Number#Text"
    title = "StrikeCanvas/Countdown/Title#Text"
    if strike.kind == "Helicopter":
        controller = comp("HelicopterFlyManager", helicopterIndex=strike.slot, countDownSeconds=strike.countdown,
                          remainSecondsText=number, remainSecondsTitle=title, textField="helicopter_count_down")
    else:
        controller = comp("RocketManager", rocketIndex=strike.slot, countDownSeconds=strike.countdown,
                          remainSecondsText=number, remainSecondsTitle=title)
    w, h, d = strike.size
    return [obj("AirStrike", [controller]),
            obj("FlyTarget", [comp("BoxCollider", isTrigger=True, size=[w, h, d]),
                              comp("FlyTargetChecker", mapList="Data/MapList", mapId=mission_id)],
                position=strike.volume, layer=TRIGGERS),
            countdown_canvas(strike.countdown)]


def build(mission_id, layout, enemies, camera_pitch=58, edge_buffer=6.0):
    """One mission scene from its map (a Layout) and its roster (a list of Enemy).
    `layout.defended`: (x, z, width, depth) of the base volume that an arriving "EnemyCar" loses the mission in.
    `layout.camera_size` is the smallest half height of the view in world units: with the stick and the fire
    button covering the lower corners, 16 to 18 keeps enemies some 20 units north or south and 30
    east or west of the player in view on a 16:9 screen of any size, with tanks still large enough
    to tell apart on a phone (towns need less: their streets end the sight lines). `camera_pitch` is the view's angle below the horizon: steep enough
    that a house hides little of the street behind it."""
    player_spawn, player_heading, scenery = layout.player, layout.heading, layout.scenery
    camera_size, background, defended = layout.camera_size, layout.background, layout.defended
    strike = layout.strike
    if strike:
        flyer = "Prefabs/" + strike.kind
        slots_of_flyer = [i for i, e in enumerate(enemies) if e.template == flyer]
        if len(slots_of_flyer) != 1:
            raise ValueError(f"mission {mission_id}: the roster needs exactly one {flyer} for its air strike")
        strike = Strike(strike.kind, slots_of_flyer[0], strike.countdown, strike.volume, strike.size)
    if defended and not any(e.template == "Prefabs/EnemyCar" for e in enemies):
        raise ValueError(f"mission {mission_id}: a defended base needs a Prefabs/EnemyCar in the roster")
    spawns = [obj("Player", position=(player_spawn[0], 0, player_spawn[1]), rotation=(0, player_heading, 0))]
    patrols = []
    slots = []
    for i, e in enumerate(enemies):
        spawns.append(obj(f"Enemy{i}", position=(e.spawn[0], 0, e.spawn[1]), rotation=(0, e.heading, 0)))
        patrols.append(obj(f"Enemy{i}", children=[obj(f"Point{j}", position=(x, 0, z)) for j, (x, z) in enumerate(e.ring)]))
        slot = {"m_PlayerColor": ENEMY_COLORS[i % len(ENEMY_COLORS)], "m_SpawnPoint": f"SpawnPoints/Enemy{i}",
                "m_TankPrefab": e.template, "m_EnemyPatrol": f"Patrols/Enemy{i}", "startPatrolIndex": e.start}
        if e.hunt is not None:
            slot["huntAfterSeconds"] = e.hunt
        slots.append(slot)

    director = comp("GameManager", m_StartDelay=3.0, m_EndDelay=3.0, m_CameraControl="CameraRig#CameraControl",
                    m_Tanks=[{"m_PlayerColor": PLAYER_COLOR, "m_SpawnPoint": "SpawnPoints/Player",
                              "m_TankPrefab": "Prefabs/PlayerTank1"}],
                    m_EnemyTanks=slots, mapId=mission_id, mapList="Data/MapList", tankList="Data/TankList",
                    secondObjectiveTargetIndex=0, **director_fields())

    roots = [
        obj("Scenery", children=scenery),
        obj("SpawnPoints", children=spawns),
        obj("Patrols", children=patrols),
        # The rig sits on the ground and looks north, tilted down by the pitch (stick up drives north);
        # the camera hangs back along the rig's view. The edge buffer keeps a second framed target
        # (an air strike's flyer) clear of the stick and the fire button.
        obj("CameraRig", [comp("CameraControl", m_DampTime=0.2, m_ScreenEdgeBuffer=edge_buffer, m_MinSize=camera_size)],
            [obj("Main Camera", [comp("Camera", orthographic=True, orthographicSize=camera_size, nearClip=0.3,
                                      farClip=220, backgroundColor=background), comp("CameraShake")], position=(0, 0, -80))],
            position=(player_spawn[0], 0, player_spawn[1]), rotation=(camera_pitch, 0, 0)),
        obj("Sun", [comp("Light", shadows=True, intensity=1.0, fogStart=90, fogEnd=220)], rotation=layout.light),
        obj("GameManager", [director]),
        targeting(),
        # What a hit and a shot look like: flash, numbers, wrecks, muzzle flash and recoil.
        obj("BattleEffects", [comp("HitFlash"), comp("DamageNumbers", numberPrefab="Prefabs/DamageNumber"),
                              comp("Wreck", wreckPrefab="Prefabs/TankWreck", wreckSeconds=8.0),
                              comp("MuzzleFlash", flashPrefab="Prefabs/MuzzleFlash"),
                              # Roofs and walls between the camera and the player's tank fade out.
                              comp("OccluderFade", scenery="Scenery")]),
        {"template": "Prefabs/BattleCanvas", "name": "BattleCanvas"},
    ]
    if strike:
        roots += strike_objects(mission_id, strike)
    if defended:
        x, z, w, d = defended
        roots.insert(3, obj("BaseTrigger", [comp("BoxCollider", isTrigger=True, size=[w, 4, d]),
                                            comp("EnemyTargetReachedScript", mapList="Data/MapList", mapId=mission_id)],
                            position=(x, 2, z), layer=TRIGGERS))
    return roots
