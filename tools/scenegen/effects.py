"""The battle's effect templates: the burning wreck a destroyed tank leaves, the muzzle flash of a
shot and the rising damage number. Effects only: no colliders, nothing on the navigation mesh."""
from props import BOX, CYLINDER, mesh
from scenelib import comp, obj

CHAR = "#2A2623"
SOOT = "#3B3531"


def particles(**fields):
    base = dict(loop=False, playOnAwake=True, duration=1.0, emissionRate=0, burst=0, startLifetime=1.0, startSpeed=1.0,
                startSize=0.5, endSize=1.0, gravity=0.0, spread=1.0, shapeRadius=0.3, damping=1.0, additive=0.0, seed=5)
    base.update(fields)
    return comp("ParticleSystem", **base)


def tank_wreck():
    debris = [(-1.6, 1.2, 0.5, 25), (1.5, -0.8, 0.4, -40), (0.4, 2.2, 0.35, 70), (-0.9, -2.0, 0.45, 10), (2.0, 1.6, 0.3, 55)]
    kids = [
        obj("Hull", [mesh(BOX, CHAR, (2.2, 0.7, 3.3))], position=(0, 0.35, 0), rotation=(0, 0, 4)),
        obj("Tracks", [mesh(BOX, "#1A1816", (2.5, 0.45, 3.4))], position=(0, 0.23, 0)),
        obj("Turret", [mesh(CYLINDER, SOOT, (1.4, 0.3, 1.5))], position=(0.35, 0.95, -0.3), rotation=(12, 35, -10)),
        obj("Barrel", [mesh(CYLINDER, "#1E1B19", (0.22, 0.8, 0.22))], position=(1.1, 0.8, 0.9), rotation=(100, 35, 0)),
    ]
    for i, (x, z, s, yaw) in enumerate(debris):
        kids.append(obj(f"Debris{i}", [mesh(BOX, SOOT if i % 2 else CHAR, (s, s * 0.5, s * 1.4), shadows=False)],
                        position=(x, s * 0.25, z), rotation=(0, yaw, 15)))
    # Flames low on the hull, a column of dark smoke above them.
    kids.append(obj("Fire", [particles(loop=True, emissionRate=26, startLifetime=0.7, startSpeed=1.4, startSize=0.8,
                                       endSize=0.25, startColor=[1.0, 0.62, 0.18, 0.95], endColor=[0.9, 0.2, 0.05, 0.0],
                                       gravity=-2.0, spread=0.25, shapeRadius=0.6, damping=1.0, additive=0.9, seed=11)],
                    position=(0, 0.9, 0), rotation=(-90, 0, 0)))
    kids.append(obj("Smoke", [particles(loop=True, emissionRate=9, startLifetime=2.6, startSpeed=1.6, startSize=0.9,
                                        endSize=3.2, startColor=[0.2, 0.19, 0.18, 0.75], endColor=[0.35, 0.34, 0.33, 0.0],
                                        gravity=-0.6, spread=0.2, shapeRadius=0.4, damping=0.4, additive=0.0, seed=12)],
                    position=(0, 1.3, 0), rotation=(-90, 0, 0)))
    return obj("TankWreck", children=kids)


def muzzle_flash():
    return obj("MuzzleFlash", [particles(duration=0.1, burst=14, startLifetime=0.16, startSpeed=5.0, startSize=0.7,
                                         endSize=0.2, startColor=[1.0, 0.9, 0.5, 1.0], endColor=[1.0, 0.45, 0.1, 0.0],
                                         spread=0.3, shapeRadius=0.1, damping=6.0, additive=1.0, seed=21)],
               [obj("Smoke", [particles(duration=0.1, burst=8, startLifetime=0.5, startSpeed=1.5, startSize=0.4,
                                        endSize=1.3, startColor=[0.75, 0.72, 0.68, 0.6], endColor=[0.6, 0.6, 0.6, 0.0],
                                        spread=0.5, shapeRadius=0.15, damping=3.0, seed=22)])])


def damage_number():
    # Eight dark copies a few units out around the number: an outline that reads on snow as on sand.
    label = dict(text="", fontSize=96, alignment=4, bold=True, wrap=False, raycastTarget=False)
    out, diag = 6, 4.2
    offsets = [(out, 0), (-out, 0), (0, out), (0, -out), (diag, diag), (-diag, diag), (diag, -diag), (-diag, -diag)]
    outline = [obj(f"Outline{i}", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0],
                                        anchoredPosition=[x, y]),
                                   comp("Text", color="#1C1712B0", **label)])
               for i, (x, y) in enumerate(offsets)]
    return obj("DamageNumber", [comp("RectTransform", sizeDelta=[300, 110]),
                                comp("Canvas", renderMode=1, worldUnitsPerPixel=0.018, faceCamera=True)],
               outline + [obj("Text", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                                       comp("Text", color="#FFE14D", **label)])])
