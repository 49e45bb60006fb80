#!/usr/bin/env python3
"""Writes the building styles: their materials, the roof, floor and basement prefabs of each
style (assets/prefabs/building/<style>/) and the style files (assets/levels/buildings/).

The pieces keep the contract the builder and the obstacles rely on (see
assets/prefabs/building/README.md): origin at the bottom face, the facade's front at z = 0, a
disabled root BoxCollider that measures the piece, three windows per floor at x = -2, 0, 2,
y = 1.6, z = -0.05, the floor's first renderer spanning x -3.3..3.3, y 0..3.

Each style has its own look (skin, window shape, trims); the level's colour (ColorsController)
paints only the accents: the floor's back wall and cornice band, the roof's coping and the
basement's sign band, so a brick house stays brick whatever the level's colour.

Run from anywhere: python3 scripts/content/make_buildings.py
"""

from prefab_kit import box, hex_color, material, mesh, node, span_box, write_json

HALF_WIDTH = 3.3
WINDOW_X = (-2.0, 0.0, 2.0)
WINDOW_Y = 1.6
WINDOW_Z = -0.05
SKIN_DEPTH = 1.0  # the window reveal: officers stand in it, 0.5 behind the facade
WINDOW_NAMES = ("Window Left", "Window Mid", "Window Right")


def write_materials():
    # Style skins and trims.
    material("brick", hex_color("#A4553C"))
    material("brick_dark", hex_color("#7C3B2A"))
    material("stone_cream", hex_color("#E9DDBF"))
    material("office_spandrel", hex_color("#3F5960"))
    material("aluminium", hex_color("#B9C2C6"))
    material("glass_teal", hex_color("#4E98A3"), emissive=[0.04, 0.1, 0.12])
    material("apartment_peach", hex_color("#F4C6A6"))
    material("apartment_mint", hex_color("#BFE3D0"))
    material("shutter", hex_color("#3E8C7E"))
    material("shutter_dark", hex_color("#2C6A5F"))
    material("plant", hex_color("#4C9A4A"))
    material("flower", hex_color("#E8505B"), emissive=[0.1, 0.02, 0.02])
    material("awning_stripe", hex_color("#F5F1E6"))
    material("shop_lit", hex_color("#F7C98A"), emissive=[0.35, 0.24, 0.1])
    material("roof_tar", hex_color("#5A5E66"))
    # Warm rooms behind open windows.
    material("room_glow", hex_color("#FFC877"), emissive=[0.85, 0.55, 0.2], lit=False)
    material("room_shade", hex_color("#C9874A"), emissive=[0.35, 0.18, 0.05])
    material("lamp_bulb", hex_color("#FFF2C8"), emissive=[1.0, 0.9, 0.6], lit=False)
    # The level colours: accents that sit well on brick, glass and pastel alike.
    for name, color in ACCENTS:
        material("building_" + name, hex_color(color))


ACCENTS = [
    ("cream", "#F1E7CF"),
    ("mint", "#7FCBB0"),
    ("coral", "#EE7E66"),
    ("sky", "#79B4E3"),
    ("mustard", "#E9BA4C"),
    ("lilac", "#B59AD8"),
    ("slate", "#5C6B82"),
    ("rose", "#E79AB2"),
]


def building_colors():
    write_json("settings/building_colors.json",
               {"buildingMaterials": ["materials/building_" + name for name, _ in ACCENTS]})


class Style:
    def __init__(self, name, title, skin, hole_w, hole_h, trim):
        self.name = name  # folder and style file
        self.title = title  # pool group prefix: every template name differs between styles
        self.skin = skin
        self.hole_w = hole_w
        self.hole_h = hole_h
        self.trim = trim  # sills, lintels, copings

    @property
    def hole_bottom(self):
        return WINDOW_Y - self.hole_h / 2

    @property
    def hole_top(self):
        return WINDOW_Y + self.hole_h / 2


# --------------------------------------------------------------------------------------------
# Floor


def skin_pieces(style, y0=0.0, y1=3.0):
    """The facade skin around the three window holes: spandrels above and below, piers
    between; the holes themselves stay open to the reveal. Occluders: with the closed panes
    they hide the wall behind them, which then shows only through open windows."""
    hw = style.hole_w / 2
    yb, yt = style.hole_bottom, style.hole_top
    parts = [
        span_box("Spandrel Low", style.skin, -HALF_WIDTH, HALF_WIDTH, y0, yb, 0, SKIN_DEPTH, occluder=True),
        span_box("Spandrel High", style.skin, -HALF_WIDTH, HALF_WIDTH, yt, y1, 0, SKIN_DEPTH, occluder=True),
    ]
    edges = [-HALF_WIDTH] + [e for x in WINDOW_X for e in (x - hw, x + hw)] + [HALF_WIDTH]
    for i in range(0, len(edges), 2):
        parts.append(span_box("Pier %d" % (i // 2), style.skin, edges[i], edges[i + 1], yb, yt, 0, SKIN_DEPTH,
                              occluder=True))
    return parts


def window(style, index, closed_parts, opened_parts, fixed_parts):
    x = WINDOW_X[index]
    name = WINDOW_NAMES[index]
    children = [
        node("Closed", components=None, children=closed_parts),
        node("Opened", active=False, children=opened_parts),
    ] + fixed_parts
    return node(name, (x, WINDOW_Y, WINDOW_Z),
                components=[{"type": "Window", "opened": "@%s/Opened" % name, "closed": "@%s/Closed" % name}],
                children=children)


def frame_bars(w, h, material_name, depth=0.06, bar=0.07, z=0.0, cross=True, sides_only=False):
    """A window frame of thin bars around a w x h opening (centred), with an optional cross."""
    bars = [
        box("Frame Left", material_name, (-w / 2 + bar / 2, 0, z), (bar, h, depth)),
        box("Frame Right", material_name, (w / 2 - bar / 2, 0, z), (bar, h, depth)),
    ]
    if not sides_only:
        bars += [
            box("Frame Top", material_name, (0, h / 2 - bar / 2, z), (w, bar, depth)),
            box("Frame Bottom", material_name, (0, -h / 2 + bar / 2, z), (w, bar, depth)),
        ]
    if cross:
        bars += [
            box("Mullion", material_name, (0, 0, z), (bar * 0.7, h, depth)),
            box("Transom", material_name, (0, h * 0.12, z), (w, bar * 0.7, depth)),
        ]
    return bars


def floor_prefab(style, extra, windows):
    children = [
        # The back wall of the rooms: the floor's extent for floor numbers, and painted.
        span_box("Wall", "building_cream", -HALF_WIDTH, HALF_WIDTH, 0, 3, SKIN_DEPTH, 2.0, occluder=True),
        extra["band"],
    ] + skin_pieces(style) + extra["decor"] + windows
    return {
        "name": style.title + "Floor",
        "components": [
            {"type": "Floor", "windows": ["@%s:Window" % n for n in WINDOW_NAMES],
             "renderers": ["@Wall:MeshRenderer", "@%s:MeshRenderer" % extra["band"]["name"]]},
            {"type": "BoxCollider", "center": [0, 1.5, 1], "size": [6.6, 3, 2], "enabled": False},
        ],
        "children": children,
    }


def pane(material_name, w, h, z=0.1):
    # Sits in the hole just behind the facade (window node is at z = -0.05).
    return box("Pane", material_name, (0, 0, z), (w, h, 0.04), occluder=True)


def brick_floor(style):
    w, h = style.hole_w, style.hole_h
    yb, yt = style.hole_bottom, style.hole_top
    decor = []
    # Stone quoins at both corners, every other course, and mortar lines across the spandrels.
    for side, x0, x1 in (("L", -HALF_WIDTH - 0.02, -HALF_WIDTH + 0.34), ("R", HALF_WIDTH - 0.34, HALF_WIDTH + 0.02)):
        for k, (y0, y1) in enumerate(((0.1, 0.55), (1.05, 1.5), (2.0, 2.45))):
            decor.append(span_box("Quoin %s%d" % (side, k), style.trim, x0, x1, y0, y1, -0.03, 0.4))
    for k, y in enumerate((0.28, 0.56, 2.66)):
        decor.append(span_box("Course %d" % k, "brick_dark", -HALF_WIDTH + 0.36, HALF_WIDTH - 0.36, y, y + 0.035, -0.008, 0.2))
    band = span_box("Cornice", "building_cream", -HALF_WIDTH - 0.06, HALF_WIDTH + 0.06, 2.84, 3.0, -0.12, 1.0)
    windows = []
    for i in range(3):
        closed = [pane("window_dark", w, h)] + frame_bars(w, h, "stone_cream", z=0.06)
        opened = frame_bars(w, h, "stone_cream", z=0.06, cross=False)
        fixed = [
            box("Sill", style.trim, (0, -h / 2 - 0.06, -0.06), (w + 0.24, 0.12, 0.22)),
            box("Lintel", style.trim, (0, h / 2 + 0.1, 0.03), (w + 0.24, 0.2, 0.1)),
            box("Keystone", style.trim, (0, h / 2 + 0.12, -0.01), (0.2, 0.26, 0.1)),
        ]
        windows.append(window(style, i, closed, opened, fixed))
    return floor_prefab(style, {"band": band, "decor": decor}, windows)


def glass_floor(style):
    w, h = style.hole_w, style.hole_h
    decor = []
    # Vertical mullions run the whole storey between the panes, so the grid reads from afar.
    edges = [-HALF_WIDTH] + [e for x in WINDOW_X for e in (x - w / 2, x + w / 2)] + [HALF_WIDTH]
    for i in range(0, len(edges), 2):
        mid = (edges[i] + edges[i + 1]) / 2
        decor.append(box("Mullion %d" % (i // 2), "aluminium", (mid, 1.5, -0.04), (0.12, 3.0, 0.08)))
    band = span_box("Slab Band", "building_cream", -HALF_WIDTH - 0.04, HALF_WIDTH + 0.04, 0.0, 0.16, -0.09, 1.0)
    windows = []
    for i in range(3):
        closed = [pane("glass_teal", w, h)] + frame_bars(w, h, "aluminium", bar=0.05, z=0.06, cross=False) + [
            box("Centre Mullion", "aluminium", (0, 0, 0.06), (0.05, h, 0.06))]
        opened = frame_bars(w, h, "aluminium", bar=0.05, z=0.06, cross=False)
        fixed = [box("Sill", "aluminium", (0, -h / 2 - 0.03, -0.02), (w + 0.1, 0.06, 0.12))]
        windows.append(window(style, i, closed, opened, fixed))
    return floor_prefab(style, {"band": band, "decor": decor}, windows)


def apartment_floor(style):
    w, h = style.hole_w, style.hole_h
    decor = []
    band = span_box("Cornice", "building_cream", -HALF_WIDTH - 0.04, HALF_WIDTH + 0.04, 2.86, 3.0, -0.1, 1.0)
    windows = []
    for i in range(3):
        closed = [pane("window_dark", w, h)] + frame_bars(w, h, "white", z=0.06)
        opened = frame_bars(w, h, "white", z=0.06, cross=False)
        fixed = [box("Sill", "white", (0, -h / 2 - 0.05, -0.05), (w + 0.16, 0.1, 0.16))]
        # Shutters, always open, either side of the window.
        for side, sx in (("Left", -1), ("Right", 1)):
            cx = sx * (w / 2 + 0.24)
            slats = [box("Slat %d" % k, "shutter_dark", (0, -h / 2 + 0.4 + k * 0.6, -0.03), (0.4, 0.04, 0.01))
                     for k in range(2)]
            fixed.append(box("Shutter " + side, "shutter", (cx, 0, -0.03), (0.44, h, 0.05)))
            fixed.append(node("Slats " + side, (cx, 0, 0), children=slats))
        if i == 1:
            # A French balcony: a railing close to the glass, so nothing in front of the window
            # (the robber, an air conditioner) runs into it.
            rail = [box("Rail Top", "white", (0, 0.55, 0), (w + 0.3, 0.05, 0.05)),
                    box("Rail Base", "white", (0, 0.0, 0), (w + 0.3, 0.05, 0.05))]
            rail += [box("Baluster %d" % k, "white", (-w / 2 - 0.1 + k * (w + 0.2) / 4, 0.275, 0), (0.03, 0.55, 0.03))
                     for k in range(5)]
            fixed.append(node("Balcony", (0, -h / 2 + 0.02, -0.09), children=rail))
        else:
            fixed.append(node("Flower Box", (0, -h / 2 - 0.22, -0.1), children=[
                box("Box", "shutter_dark", (0, 0, 0), (w * 0.8, 0.18, 0.16)),
                box("Leaves", "plant", (0, 0.12, 0), (w * 0.76, 0.1, 0.12)),
                mesh("Flower A", "sphere", "flower", (-0.22, 0.17, -0.03), (0.09, 0.09, 0.09)),
                mesh("Flower B", "sphere", "flower", (0.05, 0.18, -0.04), (0.08, 0.08, 0.08)),
                mesh("Flower C", "sphere", "flower", (0.27, 0.16, -0.02), (0.09, 0.09, 0.09)),
            ]))
        windows.append(window(style, i, closed, opened, fixed))
    return floor_prefab(style, {"band": band, "decor": decor}, windows)


# --------------------------------------------------------------------------------------------
# Roof


def roof_prefab(style, details):
    children = [
        # First renderer: the level colour paints it.
        span_box("Coping", "building_cream", -3.6, 3.6, 1.2, 1.5, -0.4, 2.2),
        span_box("Wall", style.skin, -HALF_WIDTH, HALF_WIDTH, 0, 1.2, 0, 2.0, occluder=True),
        span_box("Roof Deck", "roof_tar", -3.25, 3.25, 1.5, 1.52, 0.2, 2.15),
        node("Anchor", (0, 1.5, -0.2)),
        node("StartPoint", (0, 1.5, -0.25)),
        {"prefab": "prefabs/roof_police/roof_police", "name": "RoofPolice", "position": [1.6, 1.5, 0.2]},
    ] + details
    return {
        "name": style.title + "Roof",
        "components": [
            {"type": "Roof", "startPoint": "@StartPoint", "collider": "@:RopeCollider", "speaker": "@RoofPolice:RoofPolice"},
            {"type": "BoxCollider", "center": [0, 0.75, 1], "size": [6.6, 1.5, 2], "enabled": False},
            {"type": "RopeCollider", "enabled": False, "center": [0, 0.75, 0.9], "size": [7.2, 1.5, 2.6]},
        ],
        "children": children,
    }


def water_tank():
    legs = [box("Leg %d" % k, "steel", (x, 0.45, z), (0.08, 0.9, 0.08))
            for k, (x, z) in enumerate(((-0.4, -0.4), (0.4, -0.4), (-0.4, 0.4), (0.4, 0.4)))]
    return node("Water Tank", (-2.1, 1.5, 1.5), children=legs + [
        mesh("Tank", "cylinder", "rope", (0, 1.45, 0), (1.2, 1.1, 1.2)),
        mesh("Lid", "cone", "brick_dark", (0, 2.2, 0), (1.3, 0.4, 1.3)),
    ])


def chimney(style_skin, x, z):
    return node("Chimney", (x, 1.5, z), children=[
        box("Stack", style_skin, (0, 0.45, 0), (0.45, 0.9, 0.45)),
        box("Cap", "stone_cream", (0, 0.93, 0), (0.55, 0.08, 0.55)),
    ])


def hvac_and_mast():
    return [
        node("Cooling Unit", (-1.9, 1.5, 1.3), children=[
            box("Case", "aluminium", (0, 0.35, 0), (1.4, 0.7, 0.9)),
            mesh("Fan", "cylinder", "steel", (0, 0.72, 0), (0.6, 0.05, 0.6)),
        ]),
        node("Mast", (-0.4, 1.5, 1.6), children=[
            mesh("Pole", "cylinder", "aluminium", (0, 1.2, 0), (0.06, 2.4, 0.06)),
            mesh("Dish", "sphere", "white", (0.15, 1.6, 0), (0.35, 0.35, 0.1)),
            mesh("Tip", "sphere", "flower", (0, 2.45, 0), (0.12, 0.12, 0.12)),
        ]),
    ]


def laundry_line():
    clothes = []
    for k, (x, color) in enumerate(((-2.4, "flower"), (-2.0, "white"), (-1.55, "building_sky"), (-1.1, "awning_stripe"))):
        clothes.append(box("Cloth %d" % k, color, (x, 2.1, 1.6), (0.3, 0.4, 0.02)))
    return node("Laundry", (0, 0, 0), children=[
        mesh("Post Left", "cylinder", "steel", (-2.8, 2.0, 1.6), (0.05, 1.0, 0.05)),
        mesh("Post Right", "cylinder", "steel", (-0.7, 2.0, 1.6), (0.05, 1.0, 0.05)),
        box("Line", "steel", (-1.75, 2.45, 1.6), (2.1, 0.015, 0.015)),
    ] + clothes)


# --------------------------------------------------------------------------------------------
# Basement


def basement_prefab(style, facade):
    children = [
        # First renderer: the level colour paints it.
        span_box("Sign Band", "building_cream", -HALF_WIDTH - 0.05, HALF_WIDTH + 0.05, 2.75, 3.15, -0.14, 1.0),
        span_box("Wall", style.skin, -HALF_WIDTH, HALF_WIDTH, 0, 3.5, 0, 2.0, occluder=True),
        span_box("Plinth", "concrete", -HALF_WIDTH - 0.03, HALF_WIDTH + 0.03, 0.1, 0.45, -0.05, 1.0),
        span_box("Door", "steel", -0.7, 0.7, 0.1, 2.4, -0.03, 0.1),
        span_box("Door Glass", "shop_lit", -0.55, 0.55, 0.9, 2.25, -0.04, 0.0),
        node("Sidewalk", (0, 0.05, -2), (10, 0.1, 3), tag="Ground",
             components=[{"type": "MeshRenderer", "mesh": "box", "material": "materials/concrete"},
                         {"type": "BoxCollider"}]),
        node("Finish", (0, 0.8, -0.6), tag="Finish",
             components=[{"type": "BoxCollider", "isTrigger": True, "size": [8, 1.2, 2]}]),
        node("WinPoint", (0, 0.1, -0.5)),
        node("FinishJumpPoint", (0, 0.1, -1.6)),
    ] + facade
    return {
        "name": style.title + "Basement",
        "components": [
            {"type": "Basement", "winPoint": "@WinPoint", "finishJumpPoint": "@FinishJumpPoint"},
            {"type": "BoxCollider", "center": [0, 1.75, 1], "size": [6.6, 3.5, 2], "enabled": False},
        ],
        "children": children,
    }


def shop_windows(frame_material):
    parts = []
    for side, x in (("Left", -2.2), ("Right", 2.2)):
        parts.append(span_box("Shop Window " + side, "shop_lit", x - 0.9, x + 0.9, 0.6, 2.45, -0.04, 0.0))
        parts.append(span_box("Shop Frame %s Top" % side, frame_material, x - 0.98, x + 0.98, 2.45, 2.55, -0.07, 0.0))
        parts.append(span_box("Shop Frame %s Low" % side, frame_material, x - 0.98, x + 0.98, 0.5, 0.6, -0.07, 0.0))
        parts.append(span_box("Shop Mullion " + side, frame_material, x - 0.04, x + 0.04, 0.6, 2.45, -0.07, 0.0))
    return parts


def brick_basement(style):
    facade = shop_windows("stone_cream")
    for k, x in enumerate((-3.15, -1.0, 1.0, 3.15)):
        facade.append(span_box("Column %d" % k, "stone_cream", x - 0.14, x + 0.14, 0.45, 2.75, -0.12, 0.0))
    facade.append(mesh("Coin Sign", "cylinder", "gold", (0, 3.35, -0.1), (0.5, 0.06, 0.5), rotation=(90, 0, 0)))
    return basement_prefab(style, facade)


def glass_basement(style):
    facade = shop_windows("aluminium")
    facade.append(span_box("Canopy", "aluminium", -1.3, 1.3, 2.5, 2.62, -0.9, 0.0))
    for k, x in enumerate((-1.2, 1.2)):
        facade.append(mesh("Canopy Rod %d" % k, "cylinder", "steel", (x, 2.9, -0.5), (0.04, 0.8, 0.04), rotation=(-45, 0, 0)))
    return basement_prefab(style, facade)


def apartment_basement(style):
    facade = shop_windows("white")
    # A striped café awning: alternating slats, sloping out over the shop windows.
    stripes = []
    for k in range(12):
        x = -3.0 + k * 0.55 + 0.275
        stripes.append(box("Stripe %d" % k, "flower" if k % 2 == 0 else "awning_stripe", (x, 0, 0), (0.55, 0.05, 0.7)))
    facade.append(node("Awning", (0, 2.55, -0.3), rotation=(-18, 0, 0), children=stripes))
    for k, x in enumerate((-2.2, 2.2)):
        facade.append(node("Planter %d" % k, (x + (0.9 if x < 0 else -0.9), 0.1, -0.5), children=[
            box("Pot", "shutter_dark", (0, 0.2, 0), (0.4, 0.4, 0.4)),
            mesh("Bush", "sphere", "plant", (0, 0.6, 0), (0.55, 0.5, 0.55)),
        ]))
    return basement_prefab(style, facade)


STYLES = [
    (Style("brick", "Brick", "brick", 1.1, 1.5, "stone_cream"), brick_floor, brick_basement,
     lambda s: [water_tank(), chimney("brick", -0.6, 1.5)]),
    (Style("glass", "Glass", "office_spandrel", 1.56, 1.9, "aluminium"), glass_floor, glass_basement,
     lambda s: hvac_and_mast()),
    (Style("apartment", "Apartment", "apartment_peach", 1.0, 1.45, "white"), apartment_floor, apartment_basement,
     lambda s: [laundry_line(), chimney("apartment_peach", 0.3, 1.5)]),
]


def main():
    write_materials()
    building_colors()
    for style, floor_fn, basement_fn, roof_details in STYLES:
        base = "prefabs/building/%s/" % style.name
        write_json(base + "floor.json", floor_fn(style))
        write_json(base + "roof.json", roof_prefab(style, roof_details(style)))
        write_json(base + "basement.json", basement_fn(style))
        write_json("levels/buildings/%s.json" % style.name,
                   {"roof": base + "roof", "floor": base + "floor", "basement": base + "basement"})


if __name__ == "__main__":
    main()
