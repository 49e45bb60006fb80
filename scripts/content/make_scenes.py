#!/usr/bin/env python3
"""Writes the style preview scenes (assets/scenes/styles/<style>.json): one short level of
each building style with every kind of obstacle on it, in the city, framed like a phone
screen. Render one with
  scripts/with-xvfb.sh build/debug/rappel --scene scenes/styles/brick --frames 90 --screenshot x.png
"""

from make_city import environment
from prefab_kit import node, write_json

STYLES = ["brick", "glass", "apartment"]
STYLE_SETS = {"brick": 1, "glass": 2, "apartment": 3}  # the set whose sky each preview shows


def showcase_levels():
    layout = [
        {"floor": 1, "mid": "Bonus"},
        {"floor": 2, "left": "PoliceLeft", "right": "AirConditioner"},
        {"floor": 3, "mid": "Helicopter"},
        {"floor": 3, "left": "Bonus"},
        {"floor": 4, "left": "AirConditioner", "right": "PoliceRight"},
    ]
    write_json("levels/showcase.json", {"levels": [
        {"floors": 4, "building": "levels/buildings/" + style, "obstacles": layout} for style in STYLES]})


def scene(index, style):
    return {"nodes": [
        environment(STYLE_SETS[style]),
        node("Main Camera", (0, 9.4, -22.5), rotation=(3, 0, 0), tag="MainCamera",
             components=[{"type": "Camera", "fieldOfView": 48, "nearClip": 0.3, "farClip": 300}]),
        node("Pool", components=[{"type": "PoolManager"}]),
        node("Building"),
        node("Additions"),
        {"prefab": "prefabs/city/city", "name": "City"},
        node("Preview", components=[{"type": "LevelPreview", "levels": "levels/showcase", "index": index,
                                     "colorLevel": 1 + index * 2,
                                     "obstacles": "settings/obstacles/obstacles",
                                     "colors": "settings/building_colors",
                                     "wakeHelicopters": True, "wakeOfficers": True}]),
    ]}


def effects_scene():
    # Every pooled effect in a row, caught mid-burst (render about 15 frames).
    nodes = [
        node("Environment", components=[{"type": "RenderSettings", "skyTopColor": [0.32, 0.56, 0.9, 1],
                                         "skyBottomColor": [0.86, 0.92, 0.98, 1]}]),
        node("Main Camera", (0, 1.2, -9), tag="MainCamera",
             components=[{"type": "Camera", "fieldOfView": 50, "nearClip": 0.3, "farClip": 100}]),
        {"prefab": "prefabs/building/brick/floor", "name": "Backdrop", "position": [0, -1.5, 1.5]},
    ]
    effects = ["money", "stars", "sparkle", "dust", "confetti"]
    for k, name in enumerate(effects):
        nodes.append({"prefab": "prefabs/effects/" + name, "name": name.title(),
                      "position": [-2.4 + 1.2 * k, 1.0 if name != "confetti" else -1.2, -1.0]})
    for k, name in enumerate(("bag", "cash", "gold", "jewels")):
        nodes.append({"prefab": "prefabs/loot/%s_effect" % name, "name": name.title(),
                      "position": [-1.8 + 1.2 * k, 3.0, -1.0]})
    return {"nodes": nodes}


def closeup(index, style):
    # The phone's view during a descent: the robber on his rope two floors down, the camera
    # where the rig holds it on a 540 x 960 screen (4 above him, 14.6 out, 60 degrees).
    data = scene(index, style)
    for n in data["nodes"]:
        if n["name"] == "Main Camera":
            n["position"] = [0, 12.2, -14.6]
            n["rotation"] = [12, 0, 0]
            n["components"][0]["fieldOfView"] = 60
    data["nodes"].append({"prefab": "prefabs/robber/robber", "name": "Robber", "position": [0.6, 8.2, -0.45]})
    return data


def main():
    write_json("scenes/effects.json", effects_scene())
    write_json("scenes/styles/closeup.json", closeup(1, "glass"))
    showcase_levels()
    for index, style in enumerate(STYLES):
        write_json("scenes/styles/%s.json" % style, scene(index, style))


if __name__ == "__main__":
    main()
