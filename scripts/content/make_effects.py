#!/usr/bin/env python3
"""Writes the pooled effects (assets/prefabs/effects/): each a PoolEffect whose root particle
system's duration is how long it stays out of the pool; child systems play along with it.

- money:    bills fluttering off the robber at the end of a push-off (his money effect)
- stars:    a ring of stars where an officer is kicked away
- sparkle:  a glittering pop for loot (each loot variant's own effect also sparkles)
- confetti: the celebration of a won level
- dust:     a grey puff where the robber crashes into an air conditioner

Nothing here flashes: particles fade in and out over their lives.
Run: python3 scripts/content/make_effects.py
"""

import json
import os

from prefab_kit import ASSETS, hex_color, material, node, write_json


def system(duration, count, lifetime, speed, size, color, fade, mesh=None, material_name=None, gravity=0.0,
           shape="sphere", radius=0.2, angle=25, loop=False, rate=0, max_particles=64, space=None, bursts=None):
    data = {
        "type": "ParticleSystem", "duration": duration, "loop": loop, "playOnAwake": True,
        "bursts": bursts if bursts is not None else [{"time": 0, "count": count}],
        "startLifetime": lifetime, "startSpeed": speed, "startSize": size, "startColor": color,
        "colorOverLifetime": fade, "gravityModifier": gravity, "shape": shape, "radius": radius,
        "maxParticles": max_particles,
    }
    if shape == "cone":
        data["angle"] = angle
    if rate:
        data["rateOverTime"] = rate
    if mesh:
        data["renderMode"] = "mesh"
        data["mesh"] = mesh
    if material_name:
        data["material"] = "materials/" + material_name
    if space:
        data["simulationSpace"] = space
    return data


FADE_OUT = [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 0.7, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}]
TWINKLE = [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.2, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}]


def effect(name, root_system, children=()):
    return {"name": name, "components": [{"type": "PoolEffect"}, root_system], "children": list(children)}


def bare_effect(name, children):
    # The first child's particle system gives the effect its duration.
    return {"name": name, "components": [{"type": "PoolEffect"}], "children": children}


def main():
    material("bill", hex_color("#5DBB63"), emissive=[0.05, 0.12, 0.05])
    material("star", hex_color("#FFD84A"), emissive=[0.6, 0.45, 0.05], lit=False)
    material("dust", hex_color("#B8B2A6"), mode="transparent", alpha=0.8)
    for name, color in (("confetti_red", "#F0504A"), ("confetti_blue", "#4A90E2"), ("confetti_yellow", "#F5C542"),
                        ("confetti_green", "#5BC46A")):
        material(name, hex_color(color), emissive=[0.15, 0.15, 0.15])

    # The cone of a particle system opens along +z: the bursts that must rise sit on a child
    # turned up (the pool places effects unrotated).
    write_json("prefabs/effects/money.json", bare_effect("MoneyEffect", [node("Burst", rotation=(-120, 0, 0), components=[
        system(0.9, 10, [0.6, 0.9], [1.5, 3.0], [0.12, 0.18], [1, 1, 1, 1], FADE_OUT, mesh="box", material_name="bill",
               gravity=0.35, shape="cone", angle=55, radius=0.15, max_particles=16, space="world")])]))
    # A kick has to read at a glance on a phone: a big burst of stars, a bright flash the size
    # of the officer's window and a spray of fast sparks.
    write_json("prefabs/effects/stars.json", effect("StarsEffect", system(
        1.0, 22, [0.55, 0.9], [3.5, 6.0], [0.2, 0.32], [1, 1, 1, 1], FADE_OUT, mesh="cone", material_name="star",
        shape="sphere", radius=0.15, max_particles=24), [
        node("Flash", components=[system(0.4, 1, 0.3, 0.0, 1.8, [1, 0.95, 0.8, 0.8], FADE_OUT,
                                          material_name="sparkle", shape="point", max_particles=1)]),
        node("Sparks", components=[system(0.5, 16, [0.2, 0.35], [6.0, 9.0], [0.08, 0.14], [1, 0.9, 0.5, 1],
                                           FADE_OUT, material_name="sparkle", shape="sphere", radius=0.1,
                                           max_particles=16)])]))
    write_json("prefabs/effects/sparkle.json", effect("SparkleEffect", system(
        1.0, 16, [0.4, 0.8], [1.0, 2.6], [0.08, 0.16], [1, 0.95, 0.7, 1], TWINKLE, material_name="sparkle",
        shape="sphere", radius=0.3, max_particles=24)))
    confetti = [node("Confetti " + color.title(), rotation=(-90, 0, 0), components=[system(
        2.5, 30, [1.6, 2.4], [4.0, 7.0], [0.1, 0.16], [1, 1, 1, 1], FADE_OUT, mesh="box",
        material_name="confetti_" + color, gravity=0.45, shape="cone", angle=35, radius=0.6, max_particles=40)])
        for color in ("red", "blue", "yellow", "green")]
    write_json("prefabs/effects/confetti.json", bare_effect("ConfettiEffect", confetti))
    write_json("prefabs/effects/dust.json", effect("DustEffect", system(
        1.2, 14, [0.6, 1.1], [0.6, 1.6], [0.35, 0.6], [1, 1, 1, 0.9], FADE_OUT, mesh="sphere", material_name="dust",
        gravity=-0.05, shape="sphere", radius=0.3, max_particles=20)))

    # Each loot variant's effect sparkles as well as throwing its own pieces.
    for name in ("bag", "cash", "gold", "jewels"):
        path = os.path.join(ASSETS, "prefabs/loot/%s_effect.json" % name)
        with open(path) as f:
            data = json.load(f)
        data["children"] = [node("Sparkle", components=[system(
            1.0, 12, [0.4, 0.8], [1.0, 2.2], [0.08, 0.14], [1, 0.95, 0.7, 1], TWINKLE, material_name="sparkle",
            shape="sphere", radius=0.3, max_particles=16)])]
        write_json("prefabs/loot/%s_effect.json" % name, data)


if __name__ == "__main__":
    main()
