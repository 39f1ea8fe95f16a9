"""The air strike flyers, Prefabs/Helicopter and Prefabs/Rocket, in the style of the tank templates: low-poly
parts of primitive meshes, a world-space health bar, hit points and a kinematic body on the tanks' layer so
shells destroy them where they stand. Their flyer component and flight animator are switched off until the
strike controller arms them; the flight animation waits for the float parameter "engineStartTime" and runs
relative to the spawn point (local +z is the way to the defended place).

FLIGHTS gives the flight paths, which the mission generator uses to put the target volume on them."""
import copy
import json
import os

from props import BOX, CYLINDER, SPHERE, CONE, mesh
from scenelib import ASSETS, comp, obj

PLAYERS = 8  # the tanks' physics layer: shells and blasts find what is on it

# Flight keys (seconds, local position, Euler degrees) relative to the spawn point.
FLIGHTS = {
    "Helicopter": [(0.0, (0, 0, 0), (0, 0, 0)), (1.5, (0, 2.2, 0), (0, 0, 0)), (3.0, (0, 5.5, 1.0), (6, 0, 0)),
                   (5.0, (0, 8.5, 8.0), (12, 0, 0)), (9.0, (0, 10.0, 30.0), (12, 0, 0)),
                   (14.0, (0, 10.5, 60.0), (10, 0, 0)), (20.0, (0, 11.0, 95.0), (8, 0, 0))],
    "Rocket": [(0.0, (0, 0, 0), (0, 0, 0)), (1.2, (0, 3.0, 0), (0, 0, 0)), (2.5, (0, 11.0, 0.5), (8, 0, 0)),
               (4.0, (0, 21.0, 6.0), (45, 0, 0)), (5.5, (0, 25.0, 18.0), (80, 0, 0)),
               (8.0, (0, 24.0, 45.0), (95, 0, 0)), (11.0, (0, 20.0, 85.0), (100, 0, 0))],
}


def keys(path):
    return [{"time": t, "position": list(p), "rotation": list(r)} for t, p, r in path]


def part(name, kind, color, size, position, rotation=None, children=None):
    return obj(name, [mesh(kind, color, size)], children, position=position, rotation=rotation)


def edited(part, edit):
    """A template's part with a variant's edit of it: components by type, children by name."""
    for key, value in edit.items():
        if key == "components":
            for c in value:
                same = [x for x in part.setdefault("components", []) if x["type"] == c["type"]]
                if same:
                    same[0].update(c)
                else:
                    part["components"].append(c)
        elif key == "children":
            for c in value:
                same = [x for x in part.get("children", []) if x["name"] == c["name"]]
                if same:
                    edited(same[0], c)
                else:
                    part.setdefault("children", []).append(c)
        elif key != "name":
            part[key] = value
    return part


def health_bar(root, hit_points, height):
    """The enemy tanks' bar (the tank base's, as the enemy base edits it), re-pathed and lifted above
    the flyer."""
    def canvas_of(template):
        with open(os.path.join(ASSETS, "Prefabs", template + ".json"), encoding="utf-8") as f:
            tank = json.load(f)["objects"][0]
        return next(c for c in tank["children"] if c["name"] == "Canvas")
    canvas = edited(copy.deepcopy(canvas_of("TankBase")), canvas_of("EnemyTankBase"))
    canvas["children"] = [c for c in canvas["children"] if c["name"] == "HealthSlider"]
    text = json.dumps(canvas).replace('"TankBase/', f'"{root}/')
    canvas = json.loads(text)
    canvas["position"] = [0, height, 0]
    slider = next(c for c in canvas["children"][0]["components"] if c["type"] == "Slider")
    slider["maxValue"] = slider["value"] = hit_points
    return canvas


def enemy_parts(root, hit_points, size, center):
    """Body, gun and hit points as every enemy slot needs them; the navigation never runs on a flyer."""
    return [comp("Rigidbody", mass=3.0, isKinematic=True, useGravity=False),
            comp("BoxCollider", center=list(center), size=list(size)),
            comp("EnemyNavScript", enabled=False, viewDistance=0, chasePlayer=False),
            comp("TankShooting", enemy=True, m_Shell="Prefabs/EnemyShell"),
            comp("TankHealth", m_StartingHealth=hit_points, m_Slider=f"{root}/Canvas/HealthSlider#Slider",
                 m_FillImage=f"{root}/Canvas/HealthSlider/Fill#Image", m_FullHealthColor=[0.95, 0.35, 0.2, 1],
                 m_ZeroHealthColor=[0.4, 0.05, 0.05, 1], m_ExplosionPrefab="Prefabs/TankExplosion")]


def flight(root):
    return comp("Animator", enabled=False, startParameter="engineStartTime", relative=True, smooth=False,
                keys=keys(FLIGHTS[root]))


def spin(axis, seconds_per_turn):
    """A rotor's endless turn about its local `axis` (0 = x, 1 = y), a quarter turn per key."""
    turn = []
    for i in range(5):
        r = [0, 0, 0]
        r[axis] = 90 * i
        turn.append({"time": round(seconds_per_turn * i / 4, 4), "rotation": r})
    return comp("Animator", enabled=False, loop=True, smooth=False, relative=True, keys=turn)


# ---------------------------------------------------------------------------------------------
# A gunship in olive drab: cabin, glazed nose, tail boom and fin, stub wings with rocket pods, skids.

OLIVE, DARK, GLASS, METAL = "#5E6B3C", "#2F3527", "#2B4A66", "#3A3D40"


def helicopter():
    root = "Helicopter"
    blades = [part("BladeA", BOX, DARK, (8.6, 0.06, 0.34), (0, 0.12, 0)),
              part("BladeB", BOX, DARK, (0.34, 0.06, 8.6), (0, 0.12, 0)),
              part("Hub", CYLINDER, METAL, (0.5, 0.12, 0.5), (0, 0.05, 0))]
    rotor = obj("MainRotor", [spin(1, 0.32)], blades, position=(0, 2.75, 0.1))
    tail_blades = [part("BladeA", BOX, DARK, (0.06, 1.5, 0.2), (0, 0, 0)),
                   part("BladeB", BOX, DARK, (0.06, 0.2, 1.5), (0, 0, 0))]
    tail_rotor = obj("TailRotor", [spin(0, 0.2)], tail_blades, position=(0.28, 2.15, -5.05))
    wash = obj("RotorWash", [comp("ParticleSystem", loop=True, duration=1.0, emissionRate=70, startLifetime=1.3,
                                  startSpeed=5.5, startSize=0.9, endSize=3.2, startColor=[0.78, 0.7, 0.55, 0.75],
                                  endColor=[0.62, 0.56, 0.46, 0.0], gravity=-0.2, spread=1.0, shapeRadius=3.0,
                                  damping=1.8, additive=0.0, seed=11),
                             comp("RotorWash", rotor=f"{root}/MainRotor", maxHeight=8.0, groundHeight=0.1)],
               position=(0, 0.1, 0))
    body = [
        part("Cabin", SPHERE, OLIVE, (2.2, 2.0, 4.2), (0, 1.45, 0.2)),
        part("Nose", SPHERE, GLASS, (1.5, 1.15, 1.7), (0, 1.55, 1.85)),
        part("EngineDeck", BOX, OLIVE, (1.3, 0.6, 2.0), (0, 2.4, -0.3)),
        part("Exhausts", CYLINDER, METAL, (0.35, 0.4, 0.35), (0, 2.55, -1.3), (90, 0, 0)),
        part("Mast", CYLINDER, METAL, (0.22, 0.35, 0.22), (0, 2.65, 0.1)),
        part("TailBoom", BOX, OLIVE, (0.45, 0.5, 4.0), (0, 1.75, -3.1)),
        part("TailFin", BOX, OLIVE, (0.12, 1.3, 0.9), (0, 2.2, -5.0)),
        part("Stabiliser", BOX, OLIVE, (1.6, 0.08, 0.5), (0, 1.75, -4.5)),
        part("WingLeft", BOX, DARK, (1.5, 0.1, 0.6), (-1.5, 1.35, 0.1)),
        part("WingRight", BOX, DARK, (1.5, 0.1, 0.6), (1.5, 1.35, 0.1)),
        part("PodLeft", CYLINDER, METAL, (0.34, 0.55, 0.34), (-2.05, 1.15, 0.2), (90, 0, 0)),
        part("PodRight", CYLINDER, METAL, (0.34, 0.55, 0.34), (2.05, 1.15, 0.2), (90, 0, 0)),
        part("SkidLeft", BOX, DARK, (0.12, 0.12, 3.6), (-0.95, 0.08, 0.2)),
        part("SkidRight", BOX, DARK, (0.12, 0.12, 3.6), (0.95, 0.08, 0.2)),
        part("StrutFL", BOX, DARK, (0.08, 0.55, 0.08), (-0.85, 0.35, 1.1)),
        part("StrutFR", BOX, DARK, (0.08, 0.55, 0.08), (0.85, 0.35, 1.1)),
        part("StrutBL", BOX, DARK, (0.08, 0.55, 0.08), (-0.85, 0.35, -0.7)),
        part("StrutBR", BOX, DARK, (0.08, 0.55, 0.08), (0.85, 0.35, -0.7)),
        part("Star", CYLINDER, "#B8432F", (0.5, 0.02, 0.5), (1.08, 1.5, -0.4), (0, 0, 90)),
    ]
    components = enemy_parts(root, 200, (2.6, 2.6, 7.0), (0, 1.3, -0.8)) + [
        flight(root),
        comp("HelicopterFly", enabled=False, helicopterRotor=f"{root}/MainRotor",
             helicopterBackRotor=f"{root}/TailRotor", updateGap=0.5),
    ]
    return obj(root, components, body + [rotor, tail_rotor, wash, health_bar(root, 200, 3.9)],
               tag="EnemyProperty", layer=PLAYERS)


# ---------------------------------------------------------------------------------------------
# A ballistic rocket standing on its tail: white body with red bands, a nose cone and four fins;
# vapour vents at its foot while it waits, flame and a smoke trail from its tail in flight.

WHITE, RED, GREY = "#E6E6E1", "#B8432F", "#5A5E63"


def rocket():
    root = "Rocket"
    body = [
        part("Body", CYLINDER, WHITE, (1.3, 3.3, 1.3), (0, 4.3, 0)),
        part("BandLow", CYLINDER, RED, (1.34, 0.25, 1.34), (0, 2.2, 0)),
        part("BandHigh", CYLINDER, RED, (1.34, 0.25, 1.34), (0, 6.6, 0)),
        part("Nose", CONE, RED, (1.3, 1.9, 1.3), (0, 8.55, 0)),
        part("Nozzle", CYLINDER, GREY, (0.9, 0.35, 0.9), (0, 0.75, 0)),
    ]
    for i, (x, z) in enumerate([(0.9, 0), (-0.9, 0), (0, 0.9), (0, -0.9)]):
        size = (0.9, 1.5, 0.1) if x else (0.1, 1.5, 0.9)  # thin across, reaching out from the body
        body.append(part(f"Fin{i}", BOX, RED, size, (x, 1.7, z)))
    vapour = obj("Vapour", [comp("ParticleSystem", loop=True, playOnAwake=True, duration=1.0, emissionRate=14,
                                 startLifetime=2.2, startSpeed=0.9, startSize=0.7, endSize=2.6,
                                 startColor=[0.95, 0.96, 0.98, 0.65], endColor=[0.9, 0.92, 0.95, 0.0],
                                 gravity=-0.25, spread=1.0, shapeRadius=1.0, damping=0.8, additive=0.0, seed=5)],
                 position=(0, 0.6, 0))
    flame = obj("Flame", [comp("ParticleSystem", loop=True, playOnAwake=True, duration=1.0, emissionRate=90,
                               startLifetime=0.35, startSpeed=9.0, startSize=0.9, endSize=0.3,
                               startColor=[1.0, 0.85, 0.35, 1.0], endColor=[1.0, 0.3, 0.08, 0.0],
                               gravity=0.0, spread=0.1, shapeRadius=0.3, damping=0.0, additive=1.0, seed=9)])
    smoke = obj("Smoke", [comp("ParticleSystem", loop=True, playOnAwake=True, duration=1.0, emissionRate=45,
                               startLifetime=2.6, startSpeed=2.5, startSize=1.0, endSize=4.0,
                               startColor=[0.82, 0.82, 0.8, 0.8], endColor=[0.55, 0.55, 0.55, 0.0],
                               gravity=-0.1, spread=0.25, shapeRadius=0.5, damping=1.2, additive=0.0, seed=13)],
                  position=(0, 0, 0.8))
    # The exhaust points down out of the nozzle (its forward is the rocket's -y).
    exhaust = obj("Exhaust", children=[flame, smoke], position=(0, 0.5, 0), rotation=(90, 0, 0), active=False)
    components = enemy_parts(root, 160, (2.4, 9.4, 2.4), (0, 4.7, 0)) + [
        flight(root),
        comp("RocketFly", enabled=False, idleParticle=f"{root}/Vapour", flyParticle=f"{root}/Exhaust", updateGap=0.5),
    ]
    return obj(root, components, body + [vapour, exhaust, health_bar(root, 160, 10.6)],
               tag="EnemyProperty", layer=PLAYERS)
