"""Small helpers that build scene-file objects (see platform/core/SceneFile.h) and write them readably."""
import json
import os

# The source assets, which the generator also reads (the enemy tank's health bar); the files it writes go
# under the output root, the same folder unless --out names another.
ASSETS = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
_output_root = ASSETS


def set_output_root(folder):
    global _output_root
    _output_root = os.path.abspath(folder)


ENVIRONMENT = 10  # physics layer of static scenery
TRIGGERS = 11


def obj(name, components=None, children=None, position=None, rotation=None, scale=None, tag=None, layer=None,
        active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(float(v), 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(float(v), 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(float(v), 3) for v in scale]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


# ---------------------------------------------------------------------------------------------
# Writing: objects and components one per line, so a scene file reads like an outline.

def _inline(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def _write_object(o, indent, out):
    pad = " " * indent
    head = {k: v for k, v in o.items() if k not in ("components", "children")}
    text = _inline(head)[:-1]
    parts = [pad + text]
    if "components" in o:
        comps = ",\n".join(pad + "   " + _inline(c) for c in o["components"])
        parts.append(', "components": [\n' + comps)
        parts.append("]")
    if "children" in o:
        parts.append(', "children": [\n')
        kids = []
        for child in o["children"]:
            buf = []
            _write_object(child, indent + 2, buf)
            kids.append("".join(buf))
        parts.append(",\n".join(kids))
        parts.append("]")
    parts.append("}")
    out.append("".join(parts))


def write_file(relative_path, roots):
    path = os.path.join(_output_root, relative_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    items = []
    for root in roots:
        buf = []
        _write_object(root, 1, buf)
        items.append("".join(buf))
    text = '{"objects": [\n' + ",\n".join(items) + "\n]}\n"
    json.loads(text)  # the writer must produce valid JSON
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path
