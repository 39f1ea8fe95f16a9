"""The campaign's ten maps: scenery, ground, player start and camera, and where a defended base or a flyer's
pad lies. Enemies are not placed here; each mission's roster (rosters.py) says who patrols where.

Coordinates: x right (east), z north; the player starts in the south, facing north. The map is a
walled square of `size` around the origin; everything a tank may not cross blocks both the tank
(collider) and the navigation mesh, so every map stays driveable from the player start to every enemy.
"""
from flyers import FLIGHTS
from mission import Layout, Strike
from props import (BOX, CONE, CYLINDER, SPHERE, block, building, cactus, crater, crates, edge_walls, grove, hedgehog, log,
                   mesh, road, rock, sandbags, solid, tower, tree, wall, water)
from props import ground as ground_of
from scenelib import ENVIRONMENT, obj

STONE = "#9C9A92"
DIRT = "#A98F68"


def walled(size, color, apron, edge="#7D7466"):
    return ground_of(size, color, apron) + [edge_walls(size, edge)]


# ---------------------------------------------------------------------------------------------
# 1 Border outpost: open grassland with a broken stone wall, our border post behind the start

def border_outpost():
    size = (76, 76)
    scenery = walled(size, "#8DA060", "#7C8F55")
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
    # The border road north from our post, past the middle gap of the wall.
    scenery.append(road("BorderRoad", [(0, -37.4), (0, 6), (8, 15), (8, 37.4)], 5, "#9C8A66"))
    # Our border post: a guard hut, a watch tower and a striped boom across the road.
    scenery += [building("GuardHut", -9, -33.5, 5, 3.5, 2.6, "#C9B89A", "#7E5A3C"),
                tower("WatchTower", 8, -33.5, 2.6, 5.0, "#8A7A62", "#5E5446"),
                block("BoomPost", -3.2, -34.5, (0.4, 1.2, 0.4), "#DADADA"),
                obj("Boom", [mesh(BOX, "#D23A2A", (5.6, 0.22, 0.22))], [
                    obj("Stripe", [mesh(BOX, "#F2F2F2", (1.0, 0.24, 0.24))], position=(0.8, 0, 0)),
                    obj("Stripe2", [mesh(BOX, "#F2F2F2", (1.0, 0.24, 0.24))], position=(-1.6, 0, 0))],
                    position=(-0.3, 1.05, -34.5))]
    return Layout(scenery, size, player=(0, -30), camera_size=17.5)


# ---------------------------------------------------------------------------------------------
# 2 Desert crossing: sand, long dunes, a dry riverbed across the caravan track, ruins and cacti

SAND_DUNE = "#CDB079"
SANDSTONE = "#C29A62"


def desert_crossing():
    size = (84, 84)
    scenery = walled(size, "#DCC690", "#CDB27A", "#B89B6A")
    scenery += [road("CaravanTrack", [(0, -41.4), (0, -16), (-6, 0), (-2, 20), (4, 41.4)], 5, "#C4A874"),
                # The dry riverbed lies over the track where they cross.
                road("Wadi", [(-41.4, -6), (-14, -3), (12, -9), (41.4, -5)], 7, "#BFA67C", lift=0.02)]
    scenery += [rock("DuneA", -26, 10, (13, 2.6, 6), 15, SAND_DUNE), rock("DuneB", 22, 14, (14, 3.0, 7), -20, SAND_DUNE),
                rock("DuneC", -12, 30, (10, 2.4, 5), 5, SAND_DUNE), rock("DuneD", 28, -20, (10, 2.2, 5), 35, SAND_DUNE),
                rock("DuneE", -30, -22, (10, 2.4, 6), -10, SAND_DUNE), rock("DuneF", 12, -24, (7, 1.8, 4), 60, SAND_DUNE)]
    # A ruined caravanserai north-east of the track: two walls meeting at a corner, broken columns.
    scenery += [wall("RuinSouth", (8, 24), (18, 24), SANDSTONE, 1.8), wall("RuinEast", (18, 24.5), (18, 32), SANDSTONE, 2.2),
                block("ColumnA", 10, 30, (0.9, 2.8, 0.9), SANDSTONE), block("ColumnB", 14, 31, (0.9, 1.6, 0.9), SANDSTONE),
                block("Lintel", 26, 34, (3.5, 0.7, 1.0), SANDSTONE, 25, y=0.35)]
    # A burnt-out convoy truck beside the track, and oil drums.
    scenery += [obj("Wreck", [mesh(BOX, "#4B4640", (2.4, 1.4, 5.0))] + solid((2.4, 1.4, 5.0)), [
                    obj("Cab", [mesh(BOX, "#3E3A35", (2.2, 1.0, 1.6))], position=(0, 1.2, 1.6))],
                    position=(-12, 0.7, -14), rotation=(0, 24, 0), layer=ENVIRONMENT),
                drum("DrumA", -8.5, -17.5), drum("DrumB", -7.2, -18.6), drum("DrumC", 6, 8)]
    scenery += [cactus("CactusA", -20, -8), cactus("CactusB", 8, -14, 1.2), cactus("CactusC", 30, 2, 0.9),
                cactus("CactusD", -34, 30, 1.1), cactus("CactusE", 34, 34), cactus("CactusF", -4, 12, 0.8),
                rock("Boulder", 24, -2, (3.0, 2.0, 2.6), 30, "#A88E68"), rock("Boulder2", -20, 22, (3.2, 2.2, 2.8), -10, "#A88E68")]
    return Layout(scenery, size, camera_size=17.5, background="#C9D3D8", light=(55, -30, 0))


def drum(name, x, z, color="#7A3B2A"):
    return obj(name, [mesh(CYLINDER, color, (1.0, 0.6, 1.0))] + solid((0.9, 1.2, 0.9)), position=(x, 0.6, z),
               layer=ENVIRONMENT)


# ---------------------------------------------------------------------------------------------
# 3 Forest ambush: a winding track through dense woods, a clearing, fallen trunks

FOREST_CROWN = "#2F5E31"


def forest_ambush():
    size = (84, 84)
    scenery = walled(size, "#536F3E", "#465F36", "#6A6456")
    scenery.append(road("Track", [(0, -41.4), (0, -24), (-10, -10), (-8, 6), (6, 16), (4, 41.4)], 5, "#7A6446"))
    woods = [("WoodSW", -26, -26, 8), ("WoodSE", 22, -28, 7), ("WoodW", -32, -4, 7), ("WoodE", 28, -6, 8),
             ("WoodNW", -28, 24, 8), ("WoodNE", 26, 26, 7), ("WoodMid", 12, -2, 5), ("WoodN", -10, 30, 5),
             ("WoodC", -20, 10, 4)]
    for name, x, z, n in woods:
        scenery.append(grove(name, x, z, cluster(n), 1.15, FOREST_CROWN))
    scenery += [tree("Oak", 16, 14, 1.3, "#3D6B36"), tree("Pine", -16, -16, 1.2, FOREST_CROWN),
                tree("Pine2", 8, -18, 1.1, FOREST_CROWN), tree("Pine3", -4, 22, 1.0, FOREST_CROWN)]
    scenery += [log("LogA", -2, -8, 6, 70), log("LogB", 18, 6, 5, -20), log("LogC", -18, 20, 5, 10),
                log("LogD", 6, 30, 6, 85), rock("Mossy", -14, 0, (3.6, 2.4, 3.0), 20, "#7C8471"),
                rock("Mossy2", 20, 36, (3.2, 2.0, 2.8), -30, "#7C8471"), rock("Mossy3", 2, -30, (2.8, 1.8, 2.4), 10, "#7C8471"),
                crates("Cache", 30, 14, 20, "#7E5C36")]
    return Layout(scenery, size, camera_size=17.0, background="#7E9A8A", light=(58, -40, 0))


def cluster(n):
    """Tree spots of one stand: a loose ring of n trees, close enough that no tank slips between them."""
    spots = [(0, 0), (2.4, 0.8), (-1.8, 2.0), (0.8, 3.2), (3.4, 3.0), (-2.6, -1.2), (1.6, -2.2), (-0.6, 5.0)]
    return spots[:n]


# ---------------------------------------------------------------------------------------------
# 4 River bridge: deep water across the map, one road bridge and a shallow ford in the east

RIVER_Z, RIVER_W = 4.0, 8.0
BRIDGE_X, BRIDGE_W = -8.0, 9.0
FORD_X, FORD_W = 27.0, 6.0


def river_bridge():
    size = (84, 84)
    scenery = walled(size, "#6E9B58", "#5E8A4C")
    edge = 41.4
    west, east = BRIDGE_X - BRIDGE_W / 2, BRIDGE_X + BRIDGE_W / 2
    ford_west, ford_east = FORD_X - FORD_W / 2, FORD_X + FORD_W / 2
    for name, a, b in [("RiverWest", -edge, west), ("RiverMid", east, ford_west), ("RiverEast", ford_east, edge)]:
        scenery.append(water(name, (a + b) / 2, RIVER_Z, b - a, RIVER_W))
    scenery.append(road("Road", [(BRIDGE_X, -41.4), (BRIDGE_X, 20), (4, 30), (4, 41.4)], 6, "#7B776E"))
    # The bridge: a plank deck over the road where it crosses, and railings along both edges of the water gap.
    south, north = RIVER_Z - RIVER_W / 2 - 1.5, RIVER_Z + RIVER_W / 2 + 1.5
    scenery += [obj("Bridge", [mesh(BOX, "#8A6A48", (BRIDGE_W, 0.1, north - south), shadows=False)],
                    position=(BRIDGE_X, 0.07, (south + north) / 2)),
                wall("RailWest", (west - 0.25, south), (west - 0.25, north), "#6B5138", 0.9, 0.5),
                wall("RailEast", (east + 0.25, south), (east + 0.25, north), "#6B5138", 0.9, 0.5),
                # The ford: a stony shallow drawn between the deep parts.
                obj("Ford", [mesh(BOX, "#8FB3C2", (FORD_W, 0.02, RIVER_W), shadows=False)], position=(FORD_X, 0.012, RIVER_Z))]
    for i, (x, z) in enumerate([(ford_west + 1.2, 2.2), (FORD_X + 0.5, 5.4), (ford_east - 1.0, 3.2)]):
        scenery.append(obj(f"FordStone{i}", [mesh(SPHERE, "#9A9C98", (1.2, 0.5, 1.0))], position=(x, 0.12, z)))
    # Reeds along both banks (drawn only: tanks and shells pass through them).
    banks = [(-36, -1), (-30, -0.6), (-22, -0.8), (-17, -0.4), (2, -0.7), (10, -0.5), (17, -0.9), (35, -0.6),
             (-34, 8.8), (-26, 8.5), (-18, 8.7), (4, 8.6), (12, 8.9), (20, 8.5), (34, 8.7), (38, 8.4)]
    scenery.append(obj("Reeds", children=[
        obj(f"Reed{i}", [mesh(CONE, "#7E9A4A", (0.9, 1.1, 0.9))], position=(x, 0.55, z)) for i, (x, z) in enumerate(banks)]))
    # Farmland south, a mill and woods north.
    scenery += [building("Mill", 14, 22, 9, 7, 3.6, "#D8CBB0", "#8C3F30"), building("Barn", -26, 24, 10, 7, 3.2, "#B5654A", "#6F6A62"),
                wall("Hedge", (-34, -14), (-20, -14), "#4F7A3C", 1.3, 1.0), wall("Hedge2", (16, -18), (30, -18), "#4F7A3C", 1.3, 1.0),
                grove("WoodNW", -34, 32, cluster(5)), grove("WoodNE", 30, 32, cluster(4)), grove("Copse", 20, -30, cluster(3)),
                tree("BankTree", -22, -4, 1.1), tree("BankTree2", 10, 12, 1.0), tree("BankTree3", 36, -4, 1.1),
                rock("RockA", -30, 14, (3.6, 2.4, 3.0), 20), rock("RockB", 2, -14, (3.4, 2.2, 2.8), -15),
                crates("Depot", -18, -26, 10), sandbags("BridgeGuard", (-14, 14), (-11, 14)),
                sandbags("BridgeGuard2", (-5, 14), (-2, 14))]
    return Layout(scenery, size, camera_size=17.5)


# ---------------------------------------------------------------------------------------------
# 5 Town streets: a main street north, two cross streets, side alleys for flanking

TOWN_BODY = ["#D9C9A3", "#C9B28A", "#E3D5B8", "#BFA78A", "#D2BFA0"]
TOWN_ROOF = ["#9A4B35", "#7E5A3C", "#8C3F30", "#6F6A62", "#A0553A"]


def town_streets():
    size = (84, 84)
    scenery = walled(size, "#B7AD92", "#A59C82", "#8C8272")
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
    # Garden walls, barricades and rubble that narrow the alleys into ambush corners.
    scenery += [wall("GardenA", (-22, -18), (-18, -18), "#A89A84", 1.4), wall("GardenB", (18, -17), (23, -17), "#A89A84", 1.4),
                wall("YardA", (-20, 8), (-20, 3), "#A89A84", 1.4), wall("YardB", (20, 7), (20, -1), "#A89A84", 1.4),
                crates("Market", -4, 20, 0), crates("Depot", 5, -7, 90), rock("Rubble", 16, 19, (3.0, 1.6, 2.4), 30, "#9C948A"),
                tree("SquareTree", -5, 8, 0.9, "#4C8A44"), tree("ParkTree", 36, -36, 1.1), tree("ParkTree2", -36, -36, 1.0),
                block("Barricade", 0, 14, (5, 1.4, 1.2), "#8A6A4A"), sandbags("SandbagsWest", (-8, -12), (-4, -12)),
                sandbags("SandbagsEast", (4, 14), (8, 14)), crates("Checkpoint", -11, -36, 0)]
    return Layout(scenery, size, player=(0, -36), camera_size=16.0)


# ---------------------------------------------------------------------------------------------
# 6 Truck escort: an armed truck drives down a long dirt road through farmland to our base

TRUCK_ROUTE = [(-30, 36), (-30, 18), (-6, 18), (-6, 30), (24, 30), (24, 6), (-14, 4), (-14, -12), (6, -14), (0, -31)]


def truck_escort():
    size = (84, 84)
    scenery = walled(size, "#AFA86A", "#9C955E")
    scenery.append(road("DirtRoad", TRUCK_ROUTE, 5, DIRT))
    scenery.append(base())
    scenery += [grove("Woods", -34, -4, [(0, 0), (3, 2), (-1, 5), (2, 7), (5, 4)]),
                grove("Woods2", 32, -20, [(0, 0), (-3, 2), (1, 4)]),
                rock("RockA", 14, 16, (4.4, 2.8, 3.6), 25), rock("RockB", -20, 26, (4.0, 2.4, 3.2), -15),
                rock("RockC", 4, -2, (3.2, 2.0, 2.6), 50), crates("Supplies", 16, -24, 10),
                wall("FarmWall", (-22, 10), (-12, 10), STONE), wall("FarmWall2", (10, 22), (18, 22), STONE),
                tree("Lone", 32, 10), tree("Lone2", -4, 24, 1.1),
                # Hay bales on the fields.
                obj("HayA", [mesh(CYLINDER, "#D8B95A", (1.6, 0.7, 1.6))] + solid((1.4, 1.4, 1.4)), position=(-26, 0.7, -20),
                    layer=ENVIRONMENT),
                obj("HayB", [mesh(CYLINDER, "#D8B95A", (1.6, 0.7, 1.6))] + solid((1.4, 1.4, 1.4)), position=(26, 0.7, -8),
                    layer=ENVIRONMENT)]
    return Layout(scenery, size, player=(0, -29), camera_size=18.0, defended=(0, -31, 10, 6))


def base():
    """Our base in the south: bunker walls around a gate, a flag and sandbags."""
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
# Air strikes (7 and 8): the flyer waits in the north behind its escorts and, when its countdown
# ends, flies south over the player's base; the target volume sits on that path.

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
    def bar(bar_name, bx, bz, w, d, y=0.03):
        return obj(bar_name, [mesh(BOX, mark, (w, 0.02, d), shadows=False)], position=(bx, y, bz))
    # Marks that cross lie at different heights or end where the other begins (shared tops flicker).
    if letter:
        marks = [bar("MarkLeft", -1.2, 0, 0.5, 4.0), bar("MarkRight", 1.2, 0, 0.5, 4.0),
                 bar("MarkBar", 0, 0, 1.9, 0.5)]
    else:
        e = size / 2 - 1.0
        marks = [bar("MarkNorth", 0, e, 2 * e + 0.4, 0.4), bar("MarkSouth", 0, -e, 2 * e + 0.4, 0.4),
                 bar("MarkWest", -e, 0, 0.4, 2 * e - 0.4), bar("MarkEast", e, 0, 0.4, 2 * e - 0.4)]
    return obj(name, [mesh(BOX, color, (size, 0.05, size), shadows=False)], marks, position=(x, 0.03, z))


HELIPAD = (0, 26)


def airfield():
    size = (84, 84)
    pad = HELIPAD
    scenery = walled(size, "#97A36A", "#86915F")
    scenery += [road("Runway", [(-41.4, 8), (41.4, 8)], 10, "#5F605C"),
                # The taxiway lies over the runway where it joins it.
                road("Taxiway", [(0, 8), (0, 20)], 5, "#696A65", lift=0.02),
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
    volume, box = flyer_target("Helicopter", pad, 50, (16, 12, 6))
    return Layout(scenery, size, camera_size=17.5, strike=Strike("Helicopter", None, 75, volume, box))


LAUNCH_PAD = (-4, 28)


def launch_site():
    size = (84, 84)
    pad = LAUNCH_PAD
    scenery = walled(size, "#A59D7C", "#948C6D")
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
    volume, box = flyer_target("Rocket", pad, 50, (16, 16, 8))
    return Layout(scenery, size, camera_size=18.0, strike=Strike("Rocket", None, 85, volume, box))


# ---------------------------------------------------------------------------------------------
# 9 Snow pass: two rocky ridges close in on a pass in the middle; snowy firs, a frozen lake north

RIDGE = "#8F989F"


def snowy_rock(name, x, z, size, yaw=0):
    """A boulder with a snow cap."""
    sx, sy, sz = size
    r = rock(name, x, z, size, yaw, RIDGE)
    r["children"] = [obj("Snow", [mesh(SPHERE, "#F4F7F8", (sx * 0.8, sy * 0.45, sz * 0.8))], position=(0, sy * 0.3, 0))]
    return r


def snowy_fir(name, x, z, s=1.0):
    t = tree(name, x, z, s, "#2E5A43")
    t["children"][2]["components"][0]["color"] = "#F2F5F7"  # the snow-covered top
    return t


def snow_pass():
    size = (84, 84)
    scenery = walled(size, "#D5DEE3", "#C5D0D6", "#7F8890")
    # The ridges run in from both edges; the pass between them is some 15 units wide at its narrowest.
    west = [(-37, 0, (10, 6.0, 12), 10), (-29, 3, (9, 5.5, 11), -15), (-21, 1, (9, 5.0, 10), 20), (-13.5, 4, (7, 4.2, 8), -5)]
    east = [(37, 6, (10, 6.0, 12), -10), (29, 4, (9, 5.5, 11), 15), (21, 7, (9, 5.0, 10), -20), (13.5, 5, (7, 4.2, 8), 10)]
    for side, ridge in (("West", west), ("East", east)):
        for i, (x, z, s, yaw) in enumerate(ridge):
            scenery.append(snowy_rock(f"Ridge{side}{i}", x, z, s, yaw))
    scenery.append(road("PassTrack", [(0, -41.4), (0, -12), (-2, 4), (2, 20), (2, 41.4)], 5, "#C9CDCB"))
    scenery += [obj("FrozenLake", [mesh(BOX, "#BFD8E6", (14, 0.02, 8), shadows=False)], position=(-24, 0.012, 28)),
                building("Hut", 24, 28, 7, 5, 2.8, "#7A5A3E", "#EEF2F4"),
                sandbags("Checkpoint", (-5, 12), (-2, 12)), sandbags("Checkpoint2", (3, 14), (6, 14)),
                crates("Supplies", 30, 18, 15, "#8A6A44"),
                snowy_rock("BoulderA", -10, -18, (3.6, 2.4, 3.0), 20), snowy_rock("BoulderB", 12, -22, (3.2, 2.2, 2.8), -10),
                snowy_rock("BoulderC", -8, 34, (3.4, 2.2, 2.8), 40)]
    for i, (x, z, s) in enumerate([(-30, -20, 1.1), (-26, -24, 1.0), (-33, -28, 1.2), (28, -18, 1.1), (32, -24, 1.0),
                                   (24, -30, 1.2), (-34, 20, 1.0), (36, 22, 1.1), (-14, 24, 1.0), (12, 36, 1.1),
                                   (-18, -32, 0.9), (18, -8, 1.0)]):
        scenery.append(snowy_fir(f"Fir{i}", x, z, s))
    return Layout(scenery, size, camera_size=17.5, background="#B9C7D2", light=(45, -25, 0))


# ---------------------------------------------------------------------------------------------
# 10 Final fortress: a walled fortress fills the north, its gate and a breach face a field of tank traps

FORT = "#7B776D"
FORT_CAP = "#5F5B53"


def final_fortress():
    size = (84, 84)
    scenery = walled(size, "#8E8A72", "#7E7A64", "#6B665C")
    front = 10
    # The front wall: a breach in the west, the gate in the middle; every wall end lies inside a tower.
    scenery += [wall("FrontWest", (-29, front), (-18, front), FORT, 2.6, 1.2),
                wall("FrontMidWest", (-12, front), (-6, front), FORT, 2.6, 1.2),
                wall("FrontEast", (6, front), (29, front), FORT, 2.6, 1.2),
                wall("SideWest", (-30, front + 1), (-30, 32), FORT, 2.6, 1.2),
                wall("SideEast", (30, front + 1), (30, 32), FORT, 2.6, 1.2),
                tower("TowerWest", -30, front, 3.4, 4.6, FORT, FORT_CAP), tower("TowerEast", 30, front, 3.4, 4.6, FORT, FORT_CAP),
                tower("GateWest", -6.5, front, 3.0, 4.2, FORT, FORT_CAP), tower("GateEast", 6.5, front, 3.0, 4.2, FORT, FORT_CAP),
                tower("Keep", 0, 30, 8.0, 5.0, "#6E6A60", FORT_CAP),
                block("Rubble", -15, front - 2.4, (2.4, 0.8, 1.6), "#8E897E", 20),
                block("Rubble2", -14, front + 2.6, (1.8, 0.7, 1.4), "#8E897E", -15)]
    # Enemy banners over the keep and the gate.
    for name, x, z, base in [("BannerKeep", 0, 30, 5.6), ("BannerGateWest", -6.5, front, 4.8),
                             ("BannerGateEast", 6.5, front, 4.8)]:
        scenery.append(obj(name, [mesh(BOX, "#3A3A38", (0.2, 2.6, 0.2))], [
            obj("Cloth", [mesh(BOX, "#A3302A", (1.4, 0.9, 0.06))], position=(0.8, 0.8, 0))],
            position=(x, base + 1.3, z)))
    # The courtyard: paving, supply crates, fuel drums, a barracks.
    scenery.append(obj("Courtyard", [mesh(BOX, "#7A7565", (58.8, 0.02, 30.4), shadows=False)], position=(0, 0.01, 26.2)))
    scenery += [building("Barracks", -18, 26, 10, 6, 3.0, "#9A948A", "#5E5A52"), crates("Stores", 14, 24, 10),
                crates("Stores2", 18, 18, -20), drum("Fuel", 10, 34), drum("Fuel2", 11.2, 35.2)]
    # The approach: tank traps, trenches of sandbags, craters and a wreck.
    for i, (x, z, yaw) in enumerate([(-24, -2, 10), (-16, -6, 35), (14, -4, 20), (22, 0, 50), (-4, -14, 15), (8, -16, 70),
                                     (30, -14, 5), (-32, -12, 40)]):
        scenery.append(hedgehog(f"Trap{i}", x, z, yaw))
    scenery += [sandbags("TrenchWest", (-26, -24), (-16, -24)), sandbags("TrenchEast", (14, -26), (24, -24)),
                crater("CraterA", -8, -4, 1.8), crater("CraterB", 18, -10, 2.2), crater("CraterC", -20, -16, 1.6),
                crater("CraterD", 4, 2, 1.4), rock("RockA", -34, 2, (3.6, 2.4, 3.0), 10, "#77736A"),
                rock("RockB", 34, 2, (3.4, 2.2, 2.8), -20, "#77736A"),
                obj("Wreck", [mesh(BOX, "#3E3B36", (2.6, 1.2, 4.6))] + solid((2.6, 1.2, 4.6)), position=(-10, 0.6, -28),
                    rotation=(0, -30, 0), layer=ENVIRONMENT)]
    return Layout(scenery, size, camera_size=18.0, background="#8E9AA4", light=(40, -50, 0))
