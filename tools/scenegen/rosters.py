"""Who each mission sends against the player: one table per mission scene, one row per enemy slot.

    Enemy(spawn (x, z), heading in degrees (0 = north, 180 = south), patrol ring [(x, z), ...], template,
          hunt=seconds)

Counts, templates and patrols can be tuned here without touching the maps (maps.py); a spawn point and
every patrol point must lie on open ground of that map (the scene tests check each is on the
navigation mesh and reachable from the player start). The campaign's enemy tanks rise from 2 to 12.
`hunt` is how long an enemy patrols without contact before it drives to our base to look for the
player (the template's 12 s when not given; 0 never): a reserve patrolling far off with a long hunt
comes in a later wave. A defence mission's truck drives its ring once, to our base; an air strike's
flyer waits on its pad.
"""
from maps import HELIPAD, LAUNCH_PAD, TRUCK_ROUTE
from mission import Enemy

LIGHT = "Prefabs/EnemyTankLight"
TANK = "Prefabs/EnemyTank"
HEAVY = "Prefabs/EnemyTankHeavy"
TRUCK = "Prefabs/EnemyCar"
HELICOPTER = "Prefabs/Helicopter"
ROCKET = "Prefabs/Rocket"

ROSTERS = {
    # 1 Border outpost
    "Mission1": [
        Enemy((-16, 24), 180, [(-18, 12), (-28, 14), (-26, 30), (-12, 30)], LIGHT, hunt=8),
        Enemy((18, 24), 180, [(20, 12), (8, 16), (10, 30), (26, 30)], TANK),
    ],
    # 2 Desert crossing
    "Mission2": [
        Enemy((-20, 32), 180, [(-24, 20), (-34, 22), (-30, 36), (-14, 38)], LIGHT, hunt=40),
        Enemy((22, 34), 180, [(26, 24), (10, 36), (32, 38)], LIGHT, hunt=25),
        Enemy((32, 6), 270, [(22, -8), (34, -12), (36, 10)], TANK),
    ],
    # 3 Forest ambush
    "Mission3": [
        Enemy((-14, 36), 180, [(-14, 20), (-2, 34), (-20, 38)], LIGHT, hunt=35),
        Enemy((14, 36), 180, [(10, 24), (20, 20), (16, 38)], LIGHT, hunt=60),
        Enemy((24, 8), 270, [(18, -14), (34, 4), (20, 18)], LIGHT),
        Enemy((-20, 38), 180, [(-2, 34), (-14, 20), (-20, 38)], LIGHT, hunt=85),
    ],
    # 4 River bridge
    "Mission4": [
        Enemy((-20, 18), 180, [(-16, 30), (-34, 16), (-22, 12)], TANK),
        Enemy((0, 20), 180, [(0, 11), (12, 14), (4, 34)], TANK),
        Enemy((28, 18), 180, [(22, 12), (36, 14), (28, 24)], TANK),
        Enemy((32, -10), 270, [(22, -10), (36, -22), (26, -4)], TANK),
    ],
    # 5 Town streets
    "Mission5": [
        Enemy((-22, 36), 180, [(-22, 22), (-36, 14), (-36, 36)], TANK),
        Enemy((22, 36), 180, [(22, 22), (36, 16), (36, 36)], TANK),
        Enemy((-36, -4), 90, [(-21, -12), (-36, -16), (-37, 8)], TANK),
        Enemy((36, -6), 270, [(21, -12), (36, -18), (37, 10)], TANK),
        Enemy((0, 38), 180, [(0, 24), (-6, 34), (6, 34)], TANK, hunt=20),
    ],
    # 6 Truck escort: the truck first, then its escorts
    "Mission6": [
        Enemy(TRUCK_ROUTE[0], 180, TRUCK_ROUTE[1:], TRUCK),
        Enemy((-22, 38), 180, [(-24, 22), (-36, 26), (-34, 38)], LIGHT),
        Enemy((30, 22), 180, [(30, 8), (36, 16), (36, 30)], TANK, hunt=45),
        Enemy((8, 36), 180, [(0, 26), (14, 26), (10, 38)], TANK, hunt=70),
        # Reserves in the north-east corner, far from the truck's road.
        Enemy((36, 38), 180, [(36, 38), (20, 38), (36, 28)], TANK, hunt=45),
        Enemy((38, 30), 180, [(38, 30), (30, 38), (38, 20)], TANK, hunt=75),
        Enemy((34, 2), 270, [(20, -4), (36, -8), (36, 10)], TANK),
    ],
    # 7 Airfield: the helicopter on its pad, then its escorts
    "Mission7": [
        Enemy(HELIPAD, 180, [HELIPAD, (HELIPAD[0], HELIPAD[1] - 2)], HELICOPTER),
        Enemy((-12, 16), 180, [(-12, 12), (-24, 14), (-27, 20)], TANK),
        Enemy((11, 15), 180, [(12, 12), (24, 14), (27, 20)], HEAVY),
        Enemy((0, 4), 180, [(-14, 4), (0, -6), (14, 4)], HEAVY),
        Enemy((-30, 6), 90, [(-24, -10), (-32, -14), (-34, 10)], HEAVY),
        Enemy((-34, 10), 90, [(-34, 10), (-24, -10), (-32, -14)], LIGHT),
        Enemy((34, 34), 180, [(34, 38), (16, 38), (36, 22)], LIGHT, hunt=50),
    ],
    # 8 Launch site: the rocket on its pad, then its escorts
    "Mission8": [
        Enemy(LAUNCH_PAD, 180, [LAUNCH_PAD, (LAUNCH_PAD[0], LAUNCH_PAD[1] - 2)], ROCKET),
        Enemy((-14, 24), 180, [(-14, 16), (-24, 18), (-20, 30)], TANK),
        Enemy((8, 30), 180, [(6, 18), (20, 20), (14, 36)], TANK),
        Enemy((-4, 8), 180, [(-16, 2), (-4, -4), (8, 6)], TANK),
        # The slow heavies set out for our base almost at once.
        Enemy((30, 4), 270, [(22, -12), (32, -16), (34, 8)], HEAVY, hunt=4),
        Enemy((-30, 8), 90, [(-26, -12), (-34, -14), (-34, 14)], HEAVY, hunt=4),
        Enemy((30, 30), 180, [(20, 34), (34, 36), (34, 22)], LIGHT),
        Enemy((-34, 34), 180, [(-34, 34), (-22, 36), (-34, 22)], TANK, hunt=50),
        Enemy((34, 36), 180, [(34, 36), (24, 38), (36, 24)], LIGHT, hunt=70),
    ],
    # 9 Snow pass
    "Mission9": [
        Enemy((-4, 16), 180, [(-8, 8), (6, 10), (0, 22)], TANK),
        Enemy((6, 20), 180, [(8, 14), (-6, 24), (10, 28)], TANK),
        Enemy((-22, 32), 180, [(-30, 16), (-12, 18), (-32, 36)], TANK),
        Enemy((-16, 36), 180, [(-18, 30), (-4, 29), (-14, 38)], LIGHT),
        Enemy((0, 36), 180, [(-6, 28), (8, 30), (0, 38)], HEAVY),
        Enemy((30, 36), 180, [(30, 36), (16, 20), (34, 16)], HEAVY),
        Enemy((-30, -12), 90, [(-20, -8), (-36, -16), (-22, -22)], HEAVY),
        Enemy((30, -10), 270, [(20, -6), (36, -14), (22, -20)], HEAVY),
    ],
    # 10 Final fortress: the garrison inside, the guards outside the walls
    "Mission10": [
        Enemy((-16, 20), 180, [(-22, 16), (-10, 16), (-8, 36), (-24, 36)], TANK, hunt=45),
        Enemy((16, 30), 180, [(24, 20), (12, 16), (22, 36)], TANK, hunt=60),
        Enemy((0, 18), 180, [(-6, 16), (8, 20), (0, 38)], TANK, hunt=75),
        Enemy((-22, 4), 180, [(-14, 2), (-28, 0), (-24, -8)], TANK, hunt=20),
        Enemy((20, 5), 180, [(12, 4), (26, 6), (24, -6)], LIGHT, hunt=30),
        Enemy((0, 4), 180, [(-10, 0), (10, 0), (0, -8)], LIGHT),
        Enemy((-36, 36), 180, [(-36, 36), (-36, 24), (-26, 38)], LIGHT, hunt=90),
        # Two scouts on the flanks of our lines.
        Enemy((-34, -34), 90, [(-34, -34), (-24, -36), (-36, -22)], LIGHT),
        Enemy((34, -34), 270, [(34, -34), (24, -36), (36, -22)], LIGHT, hunt=30),
        Enemy((-34, -6), 90, [(-26, -10), (-36, -20), (-37, 6)], HEAVY, hunt=40),
        Enemy((34, -6), 270, [(26, -8), (36, -20), (37, 6)], HEAVY, hunt=70),
        Enemy((0, 38), 180, [(0, 38), (8, 20), (-6, 16)], LIGHT, hunt=80),
    ],
}
