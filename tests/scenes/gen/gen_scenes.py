#!/usr/bin/env python3
"""Writes the battle screen template, the six mission scenes and the lobby:
  assets/Prefabs/BattleCanvas.json, the effect templates TankWreck, MuzzleFlash and DamageNumber,
  assets/Scenes/Mission1.json ... Mission6.json, assets/Scenes/Lobby.json.
Run from anywhere: python3 tests/scenes/gen/gen_scenes.py. The scene files are the authored data; this
script only keeps their many boxes consistent (mesh, collider and navigation box of one size).

Layouts (x right, z north; the player starts in the south, facing north):
  1 open field with cover, 2 enemies          4 the town again, tighter, 5 enemies
  2 a small town, 4 enemies on the flanks      5 the defence again, shorter road, 3 escorts
  3 defence: a truck drives at the base        6 the field again, denser cover, 5 enemies
"""
from battle_canvas import battle_canvas
from effects import damage_number, muzzle_flash, tank_wreck
from lobby import lobby
from mission import Enemy, build
from props import (BOX, block, building, crates, edge_walls, ground, grove, mesh, road, rock, sandbags, tree, wall)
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


def main():
    print(write_file("Prefabs/BattleCanvas.json", [battle_canvas()]))
    print(write_file("Prefabs/TankWreck.json", [tank_wreck()]))
    print(write_file("Prefabs/MuzzleFlash.json", [muzzle_flash()]))
    print(write_file("Prefabs/DamageNumber.json", [damage_number()]))
    print(write_file("Scenes/Lobby.json", lobby()))
    layouts = {1: field(1, False), 2: town(2, False), 3: defence(3, False),
               4: town(4, True), 5: defence(5, True), 6: field(6, True)}
    for mission_id, roots in layouts.items():
        print(write_file(f"Scenes/Mission{mission_id}.json", roots))


if __name__ == "__main__":
    main()
