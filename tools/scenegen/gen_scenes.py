#!/usr/bin/env python3
"""Writes the battle screen template, the house advert, the effect templates TankWreck, MuzzleFlash and
  DamageNumber, the air strike flyers, the mission scenes and the lobby:
  assets/Prefabs/BattleCanvas.json, HouseAd.json, TankWreck.json, MuzzleFlash.json, DamageNumber.json,
  Helicopter.json, Rocket.json, assets/Scenes/Mission1.json ... Mission8.json, assets/Scenes/Lobby.json.
Run from anywhere: python3 tools/scenegen/gen_scenes.py. The scene files are the authored data; this
script only keeps their many boxes consistent (mesh, collider and navigation box of one size).

Layouts (x right, z north; the player starts in the south, facing north):
  1 open field with cover, 2 enemies          4 the town again, tighter, 5 enemies
  2 a small town, 4 enemies on the flanks      5 the defence again, shorter road, 3 escorts
  3 defence: a truck drives at the base        6 the field again, denser cover, 5 enemies
  7 airfield: a helicopter waits on its pad     8 launch site: a rocket waits on its pad
"""
from battle_canvas import battle_canvas
from effects import damage_number, muzzle_flash, tank_wreck
from flyers import FLIGHTS, helicopter, rocket
from house_ad import house_ad
from lobby import lobby
from mission import Enemy, Strike, build
from props import (BOX, CYLINDER, block, building, crates, edge_walls, ground, grove, mesh, road, rock, sandbags,
                   solid, tree, wall)
from scenelib import ENVIRONMENT
from scenelib import obj, write_file

STONE = "#9C9A92"
DIRT = "#A98F68"


# ---------------------------------------------------------------------------------------------
# Open field with cover (missions 1 and 6)

def field(mission_id, hard):
    size = (76, 76)
    scenery = ground(size, "#8DA060", "#7C8F55") + [edge_walls(size, "#7D7466")]
    # A broken stone wall across the middle: three gaps to drive through.
    scenery += [wall("WallWest", (-30, 0), (-17, 0), STONE), wall("WallMidWest", (-10, 1), (-3, 1), STONE),
                wall("WallMidEast", (4, -1), (11, -1), STONE), wall("WallEast", (18, 0), (30, 2), STONE)]
    scenery += [grove("GroveWest", -22, -14, [(0, 0), (2.5, 1.5), (-1.5, 3), (1, 4.5)]),
                grove("GroveEast", 22, -12, [(0, 0), (-2.5, 2), (1.5, 3.5)]),
                grove("GroveNorth", -4, 22, [(0, 0), (3, 0.5), (6, -1), (1.5, 3)]),
                tree("LoneTree", 9, -18), tree("LoneTree2", -9, 12, 1.1)]
    scenery += [rock("RockA", -8, -10, (4.0, 2.6, 3.2), 20), rock("RockB", 12, 9, (5.0, 3.0, 3.6), -30),
                rock("RockC", 27, 20, (3.6, 2.4, 3.0), 10), rock("RockD", -26, 24, (4.2, 2.8, 3.4), 40),
                rock("RockE", -6, -19, (2.6, 1.8, 2.2), 5)]
    scenery += [crates("CratesA", -15, 8, 15), crates("CratesB", 16, -4, -20)]
    enemies = [Enemy((-16, 24), 180, [(-18, 12), (-28, 14), (-26, 30), (-12, 30)]),
               Enemy((18, 24), 180, [(20, 12), (8, 16), (10, 30), (26, 30)])]
    if hard:
        scenery += [wall("TrenchWest", (-20, -24), (-10, -24), STONE, 1.2), wall("TrenchEast", (10, -26), (20, -24), STONE, 1.2),
                    rock("RockF", -2, 8, (3.4, 2.2, 2.8), 60), rock("RockG", 26, -24, (3.0, 2.0, 3.0), 15),
                    crates("CratesC", 9, 33, 0), grove("GroveSouth", -30, -28, [(0, 0), (3, 1)])]
        enemies += [Enemy((0, 32), 180, [(0, 18), (-8, 26), (6, 26)]),
                    Enemy((-30, 6), 90, [(-24, -4), (-30, -8), (-32, 8)]),
                    Enemy((30, 6), 270, [(24, -6), (31, -10), (32, 10)])]
    return build(mission_id, (0, -30), 0, enemies, scenery, size, camera_size=17.5)


# ---------------------------------------------------------------------------------------------
# A small town (missions 2 and 4): a main street north, two cross streets, side alleys for flanking

TOWN_BODY = ["#D9C9A3", "#C9B28A", "#E3D5B8", "#BFA78A", "#D2BFA0"]
TOWN_ROOF = ["#9A4B35", "#7E5A3C", "#8C3F30", "#6F6A62", "#A0553A"]


def town(mission_id, hard):
    size = (84, 84)
    scenery = ground(size, "#B7AD92", "#A59C82") + [edge_walls(size, "#8C8272")]
    scenery.append(road("Streets", [(0, -41.4), (0, 41.4)], 9, "#6F6C66"))
    # The cross streets lie over the main street where they meet it.
    scenery.append(road("CrossSouth", [(-41.4, -12), (41.4, -12)], 7, "#76736C", lift=0.02))
    scenery.append(road("CrossNorth", [(-41.4, 14), (41.4, 14)], 7, "#76736C", lift=0.02))
    # Houses stay low (one storey, a little over twice a tank's height) so that a tank in the street
    # north of one is not lost under its roof.
    houses = [(-12, -24, 10, 8, 3.0), (12, -25, 9, 9, 3.2), (-27, -26, 8, 7, 2.8), (28, -24, 8, 10, 2.8),
              (-12, 1, 11, 10, 3.4), (12, 2, 10, 11, 3.0), (-29, 0, 9, 12, 3.0), (29, 3, 9, 9, 3.2),
              (-13, 28, 10, 9, 3.0), (13, 27, 11, 10, 3.4), (-30, 30, 9, 8, 2.8), (29, 30, 9, 9, 3.0)]
    for i, (x, z, w, d, h) in enumerate(houses):
        scenery.append(building(f"House{i}", x, z, w, d, h, TOWN_BODY[i % 5], TOWN_ROOF[i % 5]))
    # Garden walls and rubble that narrow the alleys into ambush corners.
    scenery += [wall("GardenA", (-22, -18), (-18, -18), "#A89A84", 1.4), wall("GardenB", (18, -17), (23, -17), "#A89A84", 1.4),
                wall("YardA", (-20, 8), (-20, 3), "#A89A84", 1.4), wall("YardB", (20, 7), (20, -1), "#A89A84", 1.4),
                crates("Market", -4, 20, 0), crates("Depot", 5, -7, 90), rock("Rubble", 16, 19, (3.0, 1.6, 2.4), 30, "#9C948A"),
                tree("SquareTree", -5, 8, 0.9, "#4C8A44"), tree("ParkTree", 36, -36, 1.1), tree("ParkTree2", -36, -36, 1.0)]
    enemies = [Enemy((-22, 36), 180, [(-22, 22), (-36, 14), (-36, 36)]),
               Enemy((22, 36), 180, [(22, 22), (36, 16), (36, 36)]),
               Enemy((-36, -4), 90, [(-21, -12), (-36, -16), (-37, 8)]),
               Enemy((36, -6), 270, [(21, -12), (36, -18), (37, 10)])]
    if hard:
        scenery += [block("Barricade", 0, 14, (5, 1.4, 1.2), "#8A6A4A"), sandbags("SandbagsWest", (-8, -12), (-4, -12)),
                    sandbags("SandbagsEast", (4, 14), (8, 14)), crates("Checkpoint", -11, -36, 0)]
        enemies += [Enemy((0, 38), 180, [(0, 24), (-6, 34), (6, 34)])]
    return build(mission_id, (0, -36), 0, enemies, scenery, size, camera_size=16.0)


# ---------------------------------------------------------------------------------------------
# Defence (missions 3 and 5): an armed truck drives down a dirt road to the base; escorts cover it

def defence(mission_id, hard):
    size = (84, 84)
    scenery = ground(size, "#9DA36A", "#8A9160") + [edge_walls(size, "#7D7466")]
    if hard:
        route = [(30, 36), (30, 14), (8, 10), (8, -8), (-4, -14), (0, -31)]
    else:
        route = [(-30, 36), (-30, 18), (-6, 18), (-6, 30), (24, 30), (24, 6), (-14, 4), (-14, -12), (6, -14),
                 (0, -31)]
    scenery.append(road("DirtRoad", route, 5, DIRT))
    # The base in the south: bunker walls around a gate, a flag and sandbags.
    scenery.append(obj_base())
    scenery += [grove("Woods", -34, -4, [(0, 0), (3, 2), (-1, 5), (2, 7), (5, 4)]),
                grove("Woods2", 32, -20, [(0, 0), (-3, 2), (1, 4)]),
                rock("RockA", 14, 16, (4.4, 2.8, 3.6), 25), rock("RockB", -20, 26, (4.0, 2.4, 3.2), -15),
                rock("RockC", 4, -2, (3.2, 2.0, 2.6), 50), crates("Supplies", 16, -24, 10)]
    if not hard:
        scenery += [wall("FarmWall", (-22, 10), (-12, 10), STONE), wall("FarmWall2", (10, 22), (18, 22), STONE),
                    tree("Lone", 32, 10), tree("Lone2", -4, 24, 1.1)]
    else:
        scenery += [wall("Cut", (16, 4), (22, 0), STONE), tree("Lone", 18, 24), tree("Lone2", -6, 8, 1.1),
                    rock("RockD", -16, -20, (3.6, 2.2, 3.0), 10)]
    truck = Enemy(route[0], 180, route[1:], template="Prefabs/EnemyCar")
    if hard:
        enemies = [truck, Enemy((22, 38), 180, [(18, 20), (10, 28), (24, 32)]),
                   Enemy((-12, 30), 180, [(-6, 16), (-20, 20), (-14, 34)]),
                   Enemy((36, -4), 270, [(20, -6), (30, -14), (36, 6)])]
    else:
        enemies = [truck, Enemy((-22, 38), 180, [(-24, 22), (-36, 26), (-34, 38)]),
                   Enemy((30, 22), 180, [(30, 8), (36, 16), (36, 30)])]
    return build(mission_id, (0, -29), 0, enemies, scenery, size, camera_size=18.0,
                 defended=(0, -31, 10, 6))


def obj_base():
    return obj("Base", children=[
        wall("BunkerWest", (-14, -26), (-5, -26), "#8E8B7E", 2.0, 1.4),
        wall("BunkerEast", (5, -26), (14, -26), "#8E8B7E", 2.0, 1.4),
        # The side walls end against the front walls (overlapping wall tops would flicker).
        wall("SideWest", (-14, -26.7), (-14, -38), "#8E8B7E", 2.0, 1.4),
        wall("SideEast", (14, -26.7), (14, -38), "#8E8B7E", 2.0, 1.4),
        block("Hq", -8, -33, (6, 3.2, 5), "#6E7761"),
        block("Hangar", 8, -34, (6, 2.6, 5), "#727A66"),
        block("FlagPole", 0, -36, (0.3, 6, 0.3), "#DADADA"),
        obj("Flag", [mesh(BOX, "#3A7BD5", (2.0, 1.2, 0.08))], position=(1.1, 5.3, -36)),
        sandbags("GateSandbagsW", (-5, -22), (-3, -22)),
        sandbags("GateSandbagsE", (3, -22), (5, -22)),
    ])


# ---------------------------------------------------------------------------------------------
# Air strikes (missions 7 and 8): the flyer waits in the north behind its escorts and, when its
# countdown ends, flies south over the player's base; the target volume sits on that path.

def flyer_target(kind, spawn, local_z, size):
    """The volume `local_z` units along the flight of a flyer that spawns at `spawn` facing south, at the
    height its flight path (flyers.FLIGHTS) has there."""
    path = FLIGHTS[kind]
    for (_, a, _), (_, b, _) in zip(path, path[1:]):
        if a[2] <= local_z <= b[2]:
            t = (local_z - a[2]) / (b[2] - a[2])
            altitude = a[1] + (b[1] - a[1]) * t
            break
    else:
        raise ValueError(f"the {kind} never flies {local_z} units")
    x, z = spawn
    return (x, round(altitude, 2), z - local_z), size


def tank_farm(name, x, z, radius=1.6, height=2.4, color="#C9CCC4"):
    return obj(name, [mesh(CYLINDER, color, (radius * 2, height / 2, radius * 2))] +
               solid((radius * 1.8, height, radius * 1.8)), position=(x, height / 2, z), layer=ENVIRONMENT)


def pad_marking(name, x, z, size, color, mark="#E8E2C8", letter=True):
    """A flat pad drawn on the ground (no collider: tanks drive over it): an "H" for a helicopter, else a
    frame inside its edge for a launch pad."""
    def bar(bar_name, bx, bz, w, d):
        return obj(bar_name, [mesh(BOX, mark, (w, 0.02, d), shadows=False)], position=(bx, 0.03, bz))
    if letter:
        marks = [bar("MarkLeft", -1.2, 0, 0.5, 4.0), bar("MarkRight", 1.2, 0, 0.5, 4.0), bar("MarkBar", 0, 0, 2.4, 0.5)]
    else:
        e = size / 2 - 1.0
        marks = [bar("MarkNorth", 0, e, 2 * e, 0.4), bar("MarkSouth", 0, -e, 2 * e, 0.4),
                 bar("MarkWest", -e, 0, 0.4, 2 * e), bar("MarkEast", e, 0, 0.4, 2 * e)]
    return obj(name, [mesh(BOX, color, (size, 0.05, size), shadows=False)], marks, position=(x, 0.03, z))


def airfield(mission_id):
    size = (84, 84)
    pad = (0, 26)
    scenery = ground(size, "#97A36A", "#86915F") + [edge_walls(size, "#7D7466")]
    scenery += [road("Runway", [(-41.4, 8), (41.4, 8)], 10, "#5F605C"),
                road("Taxiway", [(0, 8), (0, 20)], 5, "#696A65"),
                pad_marking("Helipad", pad[0], pad[1], 12, "#6E6F6A")]
    scenery += [building("HangarWest", -25, 30, 14, 10, 4.2, "#8E9488", "#5E6358"),
                building("HangarEast", 25, 30, 14, 10, 4.2, "#8E9488", "#5E6358"),
                block("Tower", 14, 19, (3.2, 6.5, 3.2), "#B7B2A4"),
                obj("TowerCab", [mesh(BOX, "#2B4A66", (4.2, 1.6, 4.2))], position=(14, 7.3, 19)),
                tank_farm("FuelA", -13, 23), tank_farm("FuelB", -16.5, 22, 1.3, 2.0)]
    # Sandbags ring the pad on three sides; the south stays open to the runway.
    scenery += [sandbags("PadWest", (-8, 20), (-8, 32)), sandbags("PadEast", (8, 20), (8, 32)),
                sandbags("PadNorth", (-8, 33), (8, 33))]
    scenery += [rock("RockA", -20, -12, (4.2, 2.6, 3.4), 20), rock("RockB", 18, -14, (4.6, 2.8, 3.6), -25),
                rock("RockC", 4, -4, (3.2, 2.0, 2.6), 40), crates("CratesA", -9, -20, 10), crates("CratesB", 12, -26, -15),
                wall("Fence", (-30, -4), (-18, -4), "#8A8170", 1.2, 0.5), wall("Fence2", (18, -2), (30, -2), "#8A8170", 1.2, 0.5),
                grove("GroveWest", -32, -28, [(0, 0), (3, 1.5), (-1, 3)]), grove("GroveEast", 30, -30, [(0, 0), (-2.5, 2)]),
                tree("LoneTree", -4, -14, 1.1)]
    enemies = [Enemy(pad, 180, [pad, (pad[0], pad[1] - 2)], template="Prefabs/Helicopter"),
               Enemy((-12, 16), 180, [(-12, 12), (-24, 14), (-27, 20)]),
               Enemy((11, 15), 180, [(12, 12), (24, 14), (27, 20)]),
               Enemy((0, 4), 180, [(-14, 4), (0, -6), (14, 4)]),
               Enemy((-30, 6), 90, [(-24, -10), (-32, -14), (-34, 10)])]
    volume, box = flyer_target("Helicopter", pad, 50, (16, 12, 6))
    return build(mission_id, (0, -34), 0, enemies, scenery, size, camera_size=17.5,
                 strike=Strike("Helicopter", 0, 50, volume, box))


def launch_site(mission_id):
    size = (84, 84)
    pad = (-4, 28)
    scenery = ground(size, "#A59D7C", "#948C6D") + [edge_walls(size, "#7D7466")]
    scenery += [pad_marking("LaunchPad", pad[0], pad[1], 11, "#7A7A74", "#C9A33A", letter=False),
                road("ServiceRoad", [(-4, 22), (-4, 10), (16, 10), (16, -41.4)], 6, "#6F6C66"),
                # The gantry beside the rocket and its two arms.
                block("Gantry", pad[0] + 3.4, pad[1], (1.6, 11, 1.6), "#B8432F"),
                obj("ArmLow", [mesh(BOX, "#8A3526", (2.0, 0.3, 0.5))], position=(pad[0] + 2.0, 4.0, pad[1])),
                obj("ArmHigh", [mesh(BOX, "#8A3526", (2.0, 0.3, 0.5))], position=(pad[0] + 2.0, 8.0, pad[1])),
                wall("BlastWall", (-12, 34), (4, 34), "#8E8B7E", 2.4, 1.2)]
    scenery += [building("Control", 22, 28, 10, 8, 3.2, "#C8C2B0", "#6F6A62"),
                building("Store", -26, 26, 9, 12, 3.0, "#B5AE98", "#7E5A3C"),
                tank_farm("FuelA", 12, 22), tank_farm("FuelB", 12, 17.5, 1.3, 2.0),
                wall("FenceWest", (-34, 12), (-14, 12), "#8A8170", 1.2, 0.5),
                wall("FenceEast", (24, 12), (34, 12), "#8A8170", 1.2, 0.5)]
    scenery += [rock("RockA", -18, -6, (4.4, 2.8, 3.6), 15), rock("RockB", 26, -8, (4.0, 2.4, 3.2), -30),
                rock("RockC", -2, -16, (3.4, 2.2, 2.8), 50), rock("RockD", -28, -24, (3.6, 2.2, 3.0), 5),
                crates("CratesA", 6, 0, 20), crates("CratesB", -12, 4, -10),
                sandbags("SandbagsA", (-6, -26), (-1, -26)), sandbags("SandbagsB", (4, -24), (9, -24)),
                grove("Scrub", 30, -30, [(0, 0), (-2.5, 2), (1.5, 3)]), tree("LoneTree", -30, 0, 1.1)]
    enemies = [Enemy(pad, 180, [pad, (pad[0], pad[1] - 2)], template="Prefabs/Rocket"),
               Enemy((-14, 24), 180, [(-14, 16), (-24, 18), (-20, 30)]),
               Enemy((8, 30), 180, [(6, 18), (20, 20), (14, 36)]),
               Enemy((-4, 8), 180, [(-16, 2), (-4, -4), (8, 6)]),
               Enemy((30, 4), 270, [(22, -12), (32, -16), (34, 8)]),
               Enemy((-30, 8), 90, [(-26, -12), (-34, -14), (-34, 14)])]
    volume, box = flyer_target("Rocket", pad, 50, (16, 16, 8))
    return build(mission_id, (0, -34), 0, enemies, scenery, size, camera_size=18.0,
                 strike=Strike("Rocket", 0, 55, volume, box))


def main():
    print(write_file("Prefabs/BattleCanvas.json", [battle_canvas()]))
    print(write_file("Prefabs/HouseAd.json", [house_ad()]))
    print(write_file("Prefabs/TankWreck.json", [tank_wreck()]))
    print(write_file("Prefabs/MuzzleFlash.json", [muzzle_flash()]))
    print(write_file("Prefabs/DamageNumber.json", [damage_number()]))
    print(write_file("Prefabs/Helicopter.json", [helicopter()]))
    print(write_file("Prefabs/Rocket.json", [rocket()]))
    print(write_file("Scenes/Lobby.json", lobby()))
    layouts = {1: field(1, False), 2: town(2, False), 3: defence(3, False),
               4: town(4, True), 5: defence(5, True), 6: field(6, True), 7: airfield(7), 8: launch_site(8)}
    for mission_id, roots in layouts.items():
        print(write_file(f"Scenes/Mission{mission_id}.json", roots))


if __name__ == "__main__":
    main()
