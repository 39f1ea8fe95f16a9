"""Scenery for the mission scenes: static boxes on the Environment layer that block tanks and shells
(BoxCollider) and the navigation mesh (NavMeshSource), drawn with primitive meshes."""
import math

from scenelib import ENVIRONMENT, comp, obj

BOX, CYLINDER, SPHERE, CONE = 0, 1, 2, 3


def solid(size, center=(0, 0, 0)):
    """Collider and navigation obstacle of one box, in the object's own space."""
    shape = {"size": [round(v, 3) for v in size]}
    if any(center):
        shape["center"] = [round(v, 3) for v in center]
    return [comp("BoxCollider", **shape), comp("NavMeshSource", **shape, walkable=False)]


def mesh(kind, color, size, offset=(0, 0, 0), shadows=True):
    c = comp("MeshRenderer", mesh=kind, color=color, size=[round(v, 3) for v in size])
    if any(offset):
        c["offset"] = [round(v, 3) for v in offset]
    if not shadows:
        c["castShadows"] = False
    return c


def ground(size, color, apron_color):
    """Walkable ground with its top at y = 0, and a wider apron beyond the map's edge walls so the
    camera never looks past the world."""
    w, d = size
    return [
        obj("Ground", [mesh(BOX, color, (w, 1, d), shadows=False),
                       comp("BoxCollider", size=[w, 1, d]),
                       comp("NavMeshSource", size=[w, 1, d], walkable=True)],
            position=(0, -0.5, 0), layer=ENVIRONMENT),
        obj("Apron", [mesh(BOX, apron_color, (w + 120, 1, d + 120), shadows=False)], position=(0, -0.56, 0)),
    ]


def block(name, x, z, size, color, yaw=0, y=None):
    sx, sy, sz = size
    return obj(name, [mesh(BOX, color, size)] + solid(size), position=(x, sy / 2 if y is None else y, z),
               rotation=(0, yaw, 0) if yaw else None, layer=ENVIRONMENT)


def wall(name, a, b, color, height=1.6, thick=0.9):
    """A straight wall from point a to point b (x, z)."""
    (x1, z1), (x2, z2) = a, b
    length = math.hypot(x2 - x1, z2 - z1)
    yaw = math.degrees(math.atan2(x2 - x1, z2 - z1))
    return block(name, (x1 + x2) / 2, (z1 + z2) / 2, (thick, height, length), color, yaw)


def edge_walls(size, color, thick=1.2):
    """The north and south walls run over the corners; the side walls end against them, so no two
    wall tops overlap (overlapping coplanar tops flicker)."""
    w, d = size
    hw, hd, t = w / 2, d / 2, thick / 2
    return obj("EdgeWalls", children=[
        wall("North", (-hw - t, hd), (hw + t, hd), color, 2.2, thick),
        wall("South", (-hw - t, -hd), (hw + t, -hd), color, 2.2, thick),
        wall("West", (-hw, -hd + t), (-hw, hd - t), color, 2.2, thick),
        wall("East", (hw, -hd + t), (hw, hd - t), color, 2.2, thick),
    ])


def building(name, x, z, w, d, h, body, roof, yaw=0, windows="#2B3442"):
    """A house: its body blocks; a roof slab, door and windows are drawn only."""
    kids = [obj("Roof", [mesh(BOX, roof, (w + 0.6, 0.5, d + 0.6))], position=(0, h / 2 + 0.25, 0)),
            obj("Door", [mesh(BOX, windows, (1.2, 2.0, 0.1), shadows=False)], position=(0, -h / 2 + 1.0, -d / 2 - 0.05))]
    # A row of windows on the south face (the one the camera looks at).
    count = max(1, int(w // 3))
    for i in range(count):
        wx = -w / 2 + (i + 0.5) * w / count
        if abs(wx) < 1.0:
            continue
        kids.append(obj(f"Window{i}", [mesh(BOX, windows, (0.9, 0.9, 0.1), shadows=False)],
                        position=(wx, min(h / 2 - 1.0, 0.6), -d / 2 - 0.05)))
    return obj(name, [mesh(BOX, body, (w, h, d))] + solid((w, h, d)), kids, position=(x, h / 2, z),
               rotation=(0, yaw, 0), layer=ENVIRONMENT)


def tree(name, x, z, s=1.0, crown="#3F7A3A", trunk="#6B4A2F"):
    """A fir: the trunk blocks, the crown is drawn only."""
    return obj(name, solid((0.9 * s, 3.0 * s, 0.9 * s), (0, 1.5 * s, 0)), [
        obj("Trunk", [mesh(CYLINDER, trunk, (0.5 * s, 0.7 * s, 0.5 * s))], position=(0, 0.7 * s, 0)),
        obj("Crown", [mesh(CONE, crown, (2.6 * s, 2.4 * s, 2.6 * s))], position=(0, 2.4 * s, 0)),
        obj("Top", [mesh(CONE, crown, (1.8 * s, 1.8 * s, 1.8 * s))], position=(0, 3.5 * s, 0)),
    ], position=(x, 0, z), layer=ENVIRONMENT)


def grove(name, x, z, spots, s=1.0, crown="#3F7A3A"):
    return obj(name, children=[tree(f"Tree{i}", dx, dz, s * (0.85 + 0.1 * (i % 3)), crown)
                               for i, (dx, dz) in enumerate(spots)], position=(x, 0, z))


def rock(name, x, z, size, yaw=0, color="#8A8D91"):
    """A boulder: a flattened sphere over a slightly smaller blocking box."""
    sx, sy, sz = size
    return obj(name, [mesh(SPHERE, color, size)] + solid((sx * 0.8, sy, sz * 0.8)), position=(x, sy * 0.35, z),
               rotation=(0, yaw, 0), layer=ENVIRONMENT)


def crates(name, x, z, yaw=0, color="#A0703E"):
    """A small stack of crates as low cover."""
    return obj(name, [mesh(BOX, color, (1.6, 1.6, 1.6)), *solid((3.4, 1.6, 1.8), (0.9, 0, 0))], [
        obj("Second", [mesh(BOX, color, (1.6, 1.6, 1.6))], position=(1.8, 0, 0.1), rotation=(0, 8, 0)),
        obj("Top", [mesh(BOX, "#B88448", (1.3, 1.3, 1.3))], position=(0.9, 1.45, 0), rotation=(0, 20, 0)),
    ], position=(x, 0.8, z), rotation=(0, yaw, 0), layer=ENVIRONMENT)


def sandbags(name, a, b, color="#B5A47A"):
    return wall(name, a, b, color, 1.1, 1.4)


ROAD_STEP = 0.01  # apart enough for a 16-bit depth buffer over the camera's depth range


def road(name, points, width, color, lift=0.0):
    """A drawn strip along a polyline (no collider: tanks drive on the ground under it). Segments
    overlap at their joints, so every other one lies a little higher; `lift` raises the whole road
    over another it crosses. No two overlapping tops share a height (they would flicker)."""
    parts = []
    last = len(points) - 2
    for i in range(len(points) - 1):
        (x1, z1), (x2, z2) = points[i], points[i + 1]
        segment = math.hypot(x2 - x1, z2 - z1)
        dx, dz = (x2 - x1) / segment, (z2 - z1) / segment
        # Segments overlap by half the width at their joints; the road's two ends stop at its points.
        # (A hair short of the half width, so an end never lies in its neighbour's side face.)
        back = 0 if i == 0 else width / 2 - 0.02
        ahead = 0 if i == last else width / 2 - 0.02
        cx = (x1 + x2) / 2 + dx * (ahead - back) / 2
        cz = (z1 + z2) / 2 + dz * (ahead - back) / 2
        yaw = math.degrees(math.atan2(x2 - x1, z2 - z1))
        parts.append(obj(f"Part{i}", [mesh(BOX, color, (width, 0.04, segment + back + ahead), shadows=False)],
                         position=(cx, 0.02 + lift + ROAD_STEP * (i % 2), cz), rotation=(0, yaw, 0)))
    return obj(name, children=parts)


def water(name, x, z, w, d, color="#3F7FA8"):
    """Deep water: drawn as a flat sheet just over the ground, blocking tanks with a low collider that a
    shell flies over, and cut out of the navigation mesh so no one plans a path through it."""
    return obj(name, [mesh(BOX, color, (w, 0.02, d), (0, 0.015, 0), shadows=False)] + solid((w, 0.7, d), (0, 0.35, 0)),
               position=(x, 0, z), layer=ENVIRONMENT)


def cactus(name, x, z, s=1.0, color="#5E8A3E"):
    """A saguaro: the stem blocks, the two arms are drawn only."""
    return obj(name, [mesh(CYLINDER, color, (0.7 * s, 1.5 * s, 0.7 * s), (0, 1.5 * s, 0))] +
               solid((0.7 * s, 3.0 * s, 0.7 * s), (0, 1.5 * s, 0)), [
        obj("ArmLeft", [mesh(CYLINDER, color, (0.45 * s, 0.6 * s, 0.45 * s))], position=(-0.6 * s, 1.9 * s, 0)),
        obj("ArmRight", [mesh(CYLINDER, color, (0.45 * s, 0.5 * s, 0.45 * s))], position=(0.6 * s, 1.5 * s, 0)),
    ], position=(x, 0, z), layer=ENVIRONMENT)


def log(name, x, z, length, yaw=0, color="#6B4A2F"):
    """A fallen trunk: low cover that blocks tanks."""
    return block(name, x, z, (0.9, 0.8, length), color, yaw)


def hedgehog(name, x, z, yaw=0, color="#4A4A48"):
    """A steel tank trap: three beams crossed at the middle, each leaning so its lower end rests on the ground."""
    return obj(name, solid((1.6, 1.2, 1.6)), [
        obj("BeamA", [mesh(BOX, color, (2.0, 0.28, 0.28))], rotation=(0, 0, 35)),
        obj("BeamB", [mesh(BOX, color, (0.28, 0.28, 2.0))], rotation=(35, 0, 0)),
        obj("BeamC", [mesh(BOX, color, (0.28, 1.8, 0.28))], rotation=(-20, 0, 20)),
    ], position=(x, 0.55, z), rotation=(0, yaw, 0), layer=ENVIRONMENT)


def crater(name, x, z, radius, color="#5E574A"):
    """A scorched shell hole drawn on the ground (tanks drive over it)."""
    return obj(name, [mesh(CYLINDER, color, (radius * 2, 0.01, radius * 2), shadows=False)], position=(x, 0.012, z))


def tower(name, x, z, size, height, color, cap="#6F6A62"):
    """A watch tower or fortress tower: a blocking body and a wider parapet on top."""
    return obj(name, [mesh(BOX, color, (size, height, size))] + solid((size, height, size)), [
        obj("Parapet", [mesh(BOX, cap, (size + 0.8, 0.6, size + 0.8))], position=(0, height / 2 + 0.3, 0)),
    ], position=(x, height / 2, z), layer=ENVIRONMENT)
