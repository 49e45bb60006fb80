"""Small helpers for writing primitive-built prefabs as the engine's authored JSON.

Every node is a plain dict in the prefab format (name, position, rotation, scale, components,
children); the writers keep the files stable (sorted the same way every run) so a regenerated
asset only differs where its description changed.
"""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


def r3(values):
    return [round(float(v), 4) for v in values]


def node(name, position=None, scale=None, rotation=None, components=None, children=None,
         active=True, tag=None, layer=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if layer:
        n["layer"] = layer
    if not active:
        n["active"] = False
    if position is not None and any(abs(v) > 1e-9 for v in position):
        n["position"] = r3(position)
    if rotation is not None and any(abs(v) > 1e-9 for v in rotation):
        n["rotation"] = r3(rotation)
    if scale is not None:
        n["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else round(float(scale), 4)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def mesh(name, mesh_name, material, position=(0, 0, 0), scale=(1, 1, 1), rotation=None,
         active=True, color=None, children=None, occluder=False):
    """`occluder`: a solid box (unturned, opaque) that hides what lies wholly behind it."""
    renderer = {"type": "MeshRenderer", "mesh": mesh_name, "material": "materials/" + material}
    if color:
        renderer["color"] = color
    if occluder:
        renderer["occluder"] = True
    return node(name, position, scale, rotation, [renderer], children, active)


def box(name, material, position, scale, **kw):
    return mesh(name, "box", material, position, scale, **kw)


def span_box(name, material, x0, x1, y0, y1, z0, z1, **kw):
    """A box given by its extent on each axis (easier to read for walls and bands)."""
    return box(name, material, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2),
               (x1 - x0, y1 - y0, z1 - z0), **kw)


def write_json(relative_path, data):
    path = os.path.join(ASSETS, relative_path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1) + "\n"
    old = None
    if os.path.exists(path):
        with open(path) as f:
            old = f.read()
    if old != text:
        with open(path, "w") as f:
            f.write(text)


def material(name, color, emissive=None, mode=None, alpha=None, lit=None):
    data = {"color": r3(color)}
    if alpha is not None:
        data["alpha"] = alpha
    if emissive:
        data["emissive"] = r3(emissive)
    if mode:
        data["mode"] = mode
    if lit is not None:
        data["lit"] = lit
    write_json("materials/%s.json" % name, data)


def hex_color(text):
    text = text.lstrip("#")
    return [int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
