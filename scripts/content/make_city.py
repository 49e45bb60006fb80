#!/usr/bin/env python3
"""Writes the city around the building (assets/prefabs/city/city.json): the street with its
kerb and lane marks, the pavement beside the building's own, street lamps, the neighbouring
towers left and right (tall enough for a 40-floor building) and a skyline behind.

The building stands at the origin, its facade at z = 0, 6.6 wide; the basement brings its own
10 m of pavement (z -3.5..-0.5). Run: python3 scripts/content/make_city.py
"""

from prefab_kit import box, hex_color, material, mesh, node, span_box, write_json


def tower(name, x0, x1, z0, z1, height, skin, strips):
    parts = [span_box("Body", skin, x0, x1, 0, height, z0, z1, occluder=True),
             span_box("Crown", "concrete", x0 - 0.2, x1 + 0.2, height, height + 0.6, z0 - 0.2, z1 + 0.2)]
    width = x1 - x0
    for k in range(strips):
        cx = x0 + width * (k + 0.5) / strips
        parts.append(span_box("Windows %d" % k, "city_window", cx - width / strips * 0.3, cx + width / strips * 0.3,
                              3.5, height - 1.0, z0 - 0.05, z0))
    return node(name, children=parts)


# One sky a level set, in play order: the tutorial's clear morning, downtown's noon, the
# business district's golden afternoon, the old town's sunset, the skyline at dusk.
SKIES = [
    {"skyTopColor": [0.32, 0.56, 0.9], "skyBottomColor": [0.86, 0.92, 0.98], "fogColor": [0.8, 0.87, 0.95],
     "ambientColor": [0.5, 0.5, 0.56], "lightColor": [0.85, 0.8, 0.72]},
    {"skyTopColor": [0.22, 0.5, 0.9], "skyBottomColor": [0.76, 0.88, 0.99], "fogColor": [0.74, 0.84, 0.95],
     "ambientColor": [0.52, 0.52, 0.56], "lightColor": [0.9, 0.86, 0.78]},
    {"skyTopColor": [0.3, 0.42, 0.76], "skyBottomColor": [0.99, 0.8, 0.58], "fogColor": [0.95, 0.8, 0.66],
     "ambientColor": [0.52, 0.47, 0.48], "lightColor": [1.0, 0.84, 0.68]},
    {"skyTopColor": [0.2, 0.24, 0.55], "skyBottomColor": [0.98, 0.6, 0.45], "fogColor": [0.9, 0.62, 0.52],
     "ambientColor": [0.48, 0.4, 0.46], "lightColor": [1.0, 0.74, 0.58]},
    {"skyTopColor": [0.07, 0.09, 0.26], "skyBottomColor": [0.5, 0.38, 0.62], "fogColor": [0.36, 0.31, 0.5],
     "ambientColor": [0.4, 0.4, 0.54], "lightColor": [0.72, 0.72, 0.9]},
]


def environment(set_index=None):
    """The scene's light and sky: RenderSettings with the SkyBySet that recolours them."""
    first = SKIES[0 if set_index is None else set_index]
    settings = {"type": "RenderSettings", "lightDirection": [-0.35, -0.75, 0.55], "fogMode": "linear",
                "fogStart": 40, "fogEnd": 160}
    settings.update({k: v + [1] for k, v in first.items()})
    sky = {"type": "SkyBySet", "skies": SKIES}
    if set_index is not None:
        sky["set"] = set_index
    return node("Environment", components=[settings, sky])


def main():
    write_json("prefabs/city/sky.json", environment())
    material("city_tower_a", hex_color("#8E9BB0"))
    material("city_tower_b", hex_color("#B39A86"))
    material("city_tower_c", hex_color("#7F9C9A"))
    material("city_far", hex_color("#A9B4C8"), lit=False)
    material("city_window", hex_color("#2F3D55"), emissive=[0.05, 0.08, 0.14])
    material("lane_mark", hex_color("#F2EFE6"), lit=False)
    material("lamp_light", hex_color("#FFE7A8"), emissive=[0.9, 0.75, 0.4], lit=False)

    street = [
        span_box("Street", "asphalt", -80, 80, -0.5, 0.0, -40, -3.6),
        span_box("Kerb", "concrete", -80, 80, 0.0, 0.16, -3.7, -3.5),
        span_box("Pavement Left", "concrete", -80, -5, 0.0, 0.1, -3.5, 0),
        span_box("Pavement Right", "concrete", 5, 80, 0.0, 0.1, -3.5, 0),
        span_box("Yard", "concrete", -80, 80, -0.02, 0.08, 0, 40),
    ]
    for k in range(-6, 7):
        street.append(span_box("Lane Mark %d" % (k + 6), "lane_mark", k * 6 - 1.2, k * 6 + 1.2, 0.0, 0.01, -9.2, -8.9))
    lamps = []
    for k, x in enumerate((-4.6, 4.6)):
        lamps.append(node("Street Lamp %d" % k, (x, 0, -3.2), children=[
            mesh("Pole", "cylinder", "steel", (0, 2.2, 0), (0.12, 4.4, 0.12)),
            box("Arm", "steel", (-0.35 * (1 if x > 0 else -1), 4.35, 0), (0.8, 0.08, 0.08)),
            box("Lamp", "lamp_light", (-0.7 * (1 if x > 0 else -1), 4.25, 0), (0.4, 0.12, 0.25)),
        ]))
    towers = [
        tower("Tower Left Near", -13, -4.4, 2.5, 12, 150, "city_tower_a", 3),
        tower("Tower Right Near", 4.4, 12, 3.5, 13, 128, "city_tower_b", 3),
        tower("Tower Left Far", -26, -14, 8, 20, 95, "city_tower_c", 4),
        tower("Tower Right Far", 13, 24, 9, 21, 170, "city_tower_a", 4),
    ]
    skyline = []
    for k, (x, w, h) in enumerate(((-60, 18, 60), (-38, 14, 110), (-18, 16, 80), (4, 20, 140), (28, 15, 90), (50, 22, 65))):
        skyline.append(span_box("Skyline %d" % k, "city_far", x - w / 2, x + w / 2, 0, h, 45, 55))
    write_json("prefabs/city/city.json", node("City", children=[
        node("Street", children=street), node("Lamps", children=lamps),
        node("Neighbours", children=towers), node("Skyline", children=skyline)]))


if __name__ == "__main__":
    main()
