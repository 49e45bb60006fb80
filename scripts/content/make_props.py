#!/usr/bin/env python3
"""Writes the props placed on the building: the lit room behind an open window, the air
conditioner, the helicopter (its model and clips) and the loot's idle glint; gives the
getaway car its driver. Units are metres; a prop's origin is its window's centre (the
facade at z = +0.05 behind it, the robber in front at -z).

Run: python3 scripts/content/make_props.py
"""

import json
import os

from prefab_kit import ASSETS, box, hex_color, material, mesh, node, span_box, write_json


def room():
    # Placed at every opened window. The glow sits just in front of the room's back wall (the
    # floor's painted wall at z = 1); officers stand between it and the facade.
    return node("Room", components=[{"type": "Addition"}], children=[
        box("Glow", "room_glow", (0, 0, 0.97), (1.7, 2.0, 0.02)),
        box("Picture", "room_shade", (0.28, 0.18, 0.94), (0.36, 0.28, 0.02)),
        mesh("Cord", "cylinder", "steel", (-0.12, 0.62, 0.7), (0.015, 0.3, 0.015)),
        mesh("Shade", "cone", "room_shade", (-0.12, 0.42, 0.7), (0.3, 0.16, 0.3)),
        mesh("Bulb", "sphere", "lamp_bulb", (-0.12, 0.33, 0.7), (0.1, 0.1, 0.1)),
        box("Curtain Left", "curtain", (-0.46, 0.05, 0.82), (0.16, 1.35, 0.03)),
        box("Curtain Right", "curtain", (0.46, 0.05, 0.82), (0.16, 1.35, 0.03)),
    ])


def air_conditioner():
    fan_blades = [box("Blade %d" % k, "steel", (0, 0, 0), (0.34, 0.05, 0.01), rotation=(0, 0, k * 60))
                  for k in range(3)]
    vents = [box("Vent %d" % k, "steel", (-0.36, 0.15 - k * 0.075, 0), (0.18, 0.025, 0.01)) for k in range(5)]
    return node("AirConditioner", tag="Obstacle",
                components=[{"type": "Addition"},
                            {"type": "BoxCollider", "center": [0, -0.5, -0.42], "size": [1.0, 0.55, 0.7]}],
                children=[
                    mesh("Case", "roundedBox", "ac_case", (0, -0.5, -0.42), (1.0, 0.55, 0.7)),
                    node("Front", (0, -0.5, -0.775), children=[
                        mesh("Grille", "cylinder", "ac_grille", (0.16, 0, 0), (0.42, 0.01, 0.42), rotation=(90, 0, 0)),
                        mesh("Hub", "cylinder", "ac_case", (0.16, 0, -0.008), (0.08, 0.01, 0.08), rotation=(90, 0, 0)),
                        node("Fan", (0.16, 0, -0.006), children=fan_blades),
                    ] + vents),
                    box("Bracket Left", "steel", (-0.38, -0.8, -0.4), (0.05, 0.05, 0.72)),
                    box("Bracket Right", "steel", (0.38, -0.8, -0.4), (0.05, 0.05, 0.72)),
                ])


ROTOR_RATE = 1800.0  # degrees per second: a blur at 60 frames per second, not a strobe
AIRFRAME = (0.0, 1.05, -1.3)  # the model above and in front of the swept floor


def helicopter():
    blades = [box("Blade", "steel", (0, 0, 0), (4.6, 0.04, 0.2)),
              box("Blade Cross", "steel", (0, 0, 0), (0.2, 0.04, 4.6))]
    beam_length = 4.2
    airframe = node("Airframe", AIRFRAME, scale=0.8, children=[
        mesh("Body", "roundedBox", "heli_body", (0, 0, 0), (2.3, 1.05, 1.15)),
        box("Stripe", "white", (0, -0.05, 0), (2.32, 0.16, 1.17)),
        mesh("Cockpit", "sphere", "glass", (0.85, 0.12, 0), (1.0, 0.78, 1.0)),
        box("Tail", "heli_body", (-1.9, 0.2, 0), (1.9, 0.22, 0.22)),
        box("Tail Fin", "heli_body", (-2.8, 0.5, 0), (0.32, 0.7, 0.06)),
        mesh("Beacon", "sphere", "beacon", (-2.8, 0.9, 0), (0.14, 0.14, 0.14)),
        node("Tail Rotor", (-2.8, 0.45, -0.09), children=[
            box("Blade", "steel", (0, 0, 0), (0.06, 0.9, 0.02)),
            box("Blade Cross", "steel", (0, 0, 0), (0.9, 0.06, 0.02)),
        ]),
        mesh("Mast", "cylinder", "steel", (0, 0.62, 0), (0.12, 0.22, 0.12)),
        node("Rotor", (0, 0.74, 0), children=blades),
        box("Skid Front", "steel", (0, -0.72, -0.5), (2.2, 0.07, 0.07)),
        box("Skid Back", "steel", (0, -0.72, 0.5), (2.2, 0.07, 0.07)),
        box("Strut A", "steel", (0.55, -0.6, -0.5), (0.06, 0.24, 0.06)),
        box("Strut B", "steel", (-0.55, -0.6, -0.5), (0.06, 0.24, 0.06)),
        box("Strut C", "steel", (0.55, -0.6, 0.5), (0.06, 0.24, 0.06)),
        box("Strut D", "steel", (-0.55, -0.6, 0.5), (0.06, 0.24, 0.06)),
        # Pointing at the facade and down at the swept floor's windows; the sweep turns it about
        # the vertical axis only.
        node("Searchlight", (0.4, -0.55, 0.45), rotation=(16, 0, 0), active=False, children=[
            mesh("Lamp", "cylinder", "steel", (0, 0, 0), (0.34, 0.2, 0.34), rotation=(90, 0, 0)),
            mesh("Lens", "cylinder", "lamp_bulb", (0, 0, 0.11), (0.28, 0.02, 0.28), rotation=(90, 0, 0)),
            mesh("Beam", "cone", "searchlight", (0, 0, beam_length / 2 + 0.1), (1.7, beam_length, 1.7),
                 rotation=(-90, 0, 0)),
        ]),
    ])
    return {
        "name": "Helicopter",
        "components": [
            {"type": "Animator", "controller": "animators/helicopter/helicopter"},
            {"type": "Helicopter", "radius": 0.4, "animator": "@:Animator", "lightAnimation": "settings/helicopter/spotlight",
             "spotLight": ["@Model/Airframe/Searchlight"], "trigger": "@CatchVolume"},
        ],
        "children": [
            node("Model", (-14, 4, -4), active=False, children=[airframe]),
            node("CatchVolume", tag="Obstacle", active=False,
                 components=[{"type": "SphereCollider", "isTrigger": True, "radius": 0.5}]),
        ],
    }


def spin_keys(length, axis, rate=ROTOR_RATE, step=0.1):
    keys = []
    count = int(round(length / step))
    for k in range(count + 1):
        t = round(k * step, 4)
        angle = [0, 0, 0]
        angle[axis] = round(rate * t, 3)
        keys.append({"time": t, "value": angle})
    return keys


def rotor_curves(length):
    return [
        {"path": "Model/Airframe/Rotor", "property": "localRotation", "keys": spin_keys(length, 1)},
        {"path": "Model/Airframe/Tail Rotor", "property": "localRotation", "keys": spin_keys(length, 2, rate=-2400)},
    ]


def helicopter_clips():
    write_json("animators/helicopter/clips/arrive.json", {"length": 1.6, "loop": False, "curves": [
        {"path": "Model", "property": "active", "keys": [{"time": 0.0, "value": True}, {"time": 1.6, "value": True}]},
        {"path": "Model", "property": "localPosition", "interpolation": "smooth", "keys": [
            {"time": 0.0, "value": [-14, 4, -4]}, {"time": 1.0, "value": [-3, 0.8, -1]}, {"time": 1.6, "value": [0, 0, 0]}]},
        {"path": "Model", "property": "localRotation", "interpolation": "smooth", "keys": [
            {"time": 0.0, "value": [0, 0, -12]}, {"time": 1.0, "value": [0, 0, -8]}, {"time": 1.6, "value": [0, 0, 0]}]},
    ] + rotor_curves(1.6)})
    # The beacon blinks once a second (on for half of it): far below three flashes a second.
    write_json("animators/helicopter/clips/hover.json", {"length": 2.0, "loop": True, "curves": [
        {"path": "Model", "property": "active", "keys": [{"time": 0.0, "value": True}, {"time": 2.0, "value": True}]},
        {"path": "Model", "property": "localPosition", "interpolation": "smooth", "keys": [
            {"time": 0.0, "value": [0, 0, 0]}, {"time": 1.0, "value": [0, 0.18, 0]}, {"time": 2.0, "value": [0, 0, 0]}]},
        {"path": "Model/Airframe/Beacon", "property": "active", "keys": [
            {"time": 0.0, "value": True}, {"time": 0.5, "value": False}, {"time": 1.0, "value": True},
            {"time": 1.5, "value": False}, {"time": 2.0, "value": False}]},
    ] + rotor_curves(2.0)})


def bonus():
    path = os.path.join(ASSETS, "prefabs/loot/bonus.json")
    with open(path) as f:
        data = json.load(f)
    children = [c for c in data["children"] if c["name"] != "Glint"]
    for child in children:
        if child["name"] in ("Bag", "Gold", "Cash", "Jewels"):
            child["scale"] = 1.6
    # A slow twinkle over whichever variant shows, so loot reads from afar.
    children.append(node("Glint", (0, -0.25, -0.45), components=[{
        "type": "ParticleSystem", "duration": 1.0, "loop": True, "playOnAwake": True, "rateOverTime": 5,
        "startLifetime": [0.4, 0.7], "startSpeed": [0.1, 0.35], "startSize": [0.08, 0.16],
        "startColor": [1, 0.95, 0.7, 1],
        "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.3, "color": [1, 1, 1, 1]},
                              {"time": 1, "color": [1, 1, 1, 0]}],
        "shape": "sphere", "radius": 0.35, "material": "materials/sparkle", "maxParticles": 8}]))
    data["children"] = children
    write_json("prefabs/loot/bonus.json", data)


def car_driver():
    path = os.path.join(ASSETS, "prefabs/car/car.json")
    with open(path) as f:
        data = json.load(f)
    car = data["children"][0]
    car["children"] = [c for c in car["children"] if c["name"] != "Driver"]
    car["children"].append(node("Driver", (0.05, 1.0, 0.42), children=[
        mesh("Torso", "roundedBox", "driver_jacket", (0, 0.3, 0), (0.36, 0.5, 0.42)),
        mesh("Head", "sphere", "skin", (0, 0.72, 0), (0.3, 0.3, 0.3)),
        mesh("Beanie", "sphere", "driver_jacket", (0, 0.8, 0), (0.31, 0.2, 0.31)),
        box("Shades", "steel", (0.14, 0.73, 0), (0.04, 0.07, 0.26)),
        mesh("Arm", "capsule", "driver_jacket", (0.3, 0.35, -0.12), (0.1, 0.18, 0.1), rotation=(0, 0, 70)),
        mesh("Wheel Hand", "sphere", "skin", (0.48, 0.4, -0.1), (0.1, 0.1, 0.1)),
    ]))
    write_json("prefabs/car/car.json", data)


def main():
    material("curtain", hex_color("#C8453C"), emissive=[0.2, 0.06, 0.03])
    material("ac_case", hex_color("#C9CED3"))
    material("ac_grille", hex_color("#4A5058"))
    material("heli_body", hex_color("#24407F"))
    material("beacon", hex_color("#FF3B30"), emissive=[0.9, 0.1, 0.05], lit=False)
    material("driver_jacket", hex_color("#2E7D5B"))
    material("skin", hex_color("#E6B38C"))
    write_json("prefabs/obstacles/room.json", room())
    write_json("prefabs/obstacles/air_conditioner.json", air_conditioner())
    write_json("prefabs/helicopter/helicopter.json", helicopter())
    helicopter_clips()
    bonus()
    car_driver()


if __name__ == "__main__":
    main()
