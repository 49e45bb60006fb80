#!/usr/bin/env python3
"""Writes the level sets (assets/levels/*.json), the shared floor layouts they use
(assets/levels/floors/) and the level list (assets/settings/levels.json).

A tutorial of five levels, played once, teaches one thing each; then four sets of fifteen,
each with its building style(s). Over the sets the buildings grow from about 10 to 40
floors, obstacles go from a quarter of the floors to about 60 %, officer chains (one every
three floors on one side, about a boost apart) and helicopters come in from the second set,
and every fifth level is a breather: shorter and sparser.

Every level keeps a safe lane: walking down from the roof, each floor has a window slot that
is neither an air conditioner nor an officer, at most one slot from the safe slot of the
floor above (the robber steers 5 m a second and drops 2.5: a slot is 2 m, a floor 3 m). A
helicopter's floor has no other hazard, and helicopters are at least three floors apart, so
the robber can wait out a sweep. tests/game/level/ShippedLevelsTest.cpp checks the same.

Deterministic: run python3 scripts/content/make_levels.py, then scripts/level_table.py.
"""

import json
import os
import random

from prefab_kit import write_json

NONE, AC, COP_R, COP_L, HELI, BONUS = "None", "AirConditioner", "PoliceRight", "PoliceLeft", "Helicopter", "Bonus"
SLOTS = ("left", "mid", "right")

# Shared layouts: tuning one tunes every level that uses it.
SHARED = {
    "cops-both": {"left": COP_L, "right": COP_R},
    "air-wall": {"left": AC, "right": AC},
    "cop-and-loot": {"left": COP_L, "mid": BONUS, "right": AC},
    "heli": {"mid": HELI},
    "heli-loot": {"left": BONUS, "mid": HELI},
    "loot-mid": {"mid": BONUS},
    "ac-mid": {"mid": AC},
    "cop-left-window": {"left": COP_L},
    "cop-right-window": {"right": COP_R},
}


def record(floor, slots):
    layout = {k: v for k, v in zip(SLOTS, slots) if v != NONE}
    for name, shared in SHARED.items():
        if shared == layout:
            return {"floor": floor, "info": "levels/floors/" + name}
    out = {"floor": floor}
    out.update(layout)
    return out


def cop_for(slot, rng):
    # An officer at a right-hand window is a PoliceRight: he leans out towards the middle of
    # the facade and throws his light spot there; a left-hand one is a PoliceLeft.
    if slot == 0:
        return COP_L
    if slot == 2:
        return COP_R
    return rng.choice((COP_R, COP_L))


class Plan:
    """One level's floors, top (index floors - 1) to bottom (0), with the safe lane."""

    def __init__(self, floors, rng):
        self.floors = floors
        self.rng = rng
        self.slots = [[NONE, NONE, NONE] for _ in range(floors)]
        self.lane = [1] * floors
        lane = 1
        for f in range(floors - 1, -1, -1):
            if f < floors - 1 and rng.random() < 0.45:
                lane = max(0, min(2, lane + rng.choice((-1, 1))))
            self.lane[f] = lane

    def free(self, f):
        return all(s == NONE for s in self.slots[f])

    def hazard_slots(self, f):
        return [i for i in range(3) if i != self.lane[f]]


def build_level(floors, density, rng, cops=True, acs=True, heli_count=0, chains=0, mid_cops=False,
                loot_every=4):
    plan = Plan(floors, rng)
    # The top floor and the lowest one stay clear: a calm start and a clean landing.
    usable = list(range(1, floors - 1))
    # Helicopters first: their floors hold nothing else, three floors apart at least.
    heli_floors = []
    for _ in range(heli_count):
        candidates = [f for f in usable if f >= 2 and f <= floors - 3 and all(abs(f - h) >= 3 for h in heli_floors)]
        if not candidates:
            break
        f = rng.choice(candidates)
        heli_floors.append(f)
        plan.slots[f][1] = HELI
    # Officer chains: one side, every third floor, on the slot beside the lane.
    for _ in range(chains):
        side = rng.choice((0, 2))
        length = rng.choice((2, 3))
        top_candidates = [f for f in usable if f - 3 * (length - 1) >= 1]
        if not top_candidates:
            break
        top = rng.choice(top_candidates)
        chain = [top - 3 * k for k in range(length)]
        if any(not plan.free(f) or abs(f - h) < 2 for f in chain for h in heli_floors):
            continue
        for f in chain:
            if plan.lane[f] == side:
                plan.lane[f] = 1
            plan.slots[f][side] = cop_for(side, rng)
    # Scattered hazards up to the wanted share of floors.
    wanted = int(round(density * floors))
    busy = sum(1 for f in range(floors) if not plan.free(f))
    spots = [f for f in usable if plan.free(f) and all(abs(f - h) >= 2 for h in heli_floors)]
    rng.shuffle(spots)
    kinds = ([AC] if acs else []) + ([COP_R] if cops else [])
    for f in spots:
        if busy >= wanted or not kinds:
            break
        choices = plan.hazard_slots(f)
        count = 2 if (len(choices) == 2 and rng.random() < density * 0.8) else 1
        for slot in rng.sample(choices, count):
            kind = rng.choice(kinds)
            if kind == COP_R:
                if slot == 1 and not mid_cops:
                    kind = AC if acs else NONE
                else:
                    kind = cop_for(slot, rng)
            plan.slots[f][slot] = kind
        busy += 1
    # Loot: in a free slot, often on the lane (a reward for the safe path).
    for f in range(floors - 2, 0, -1):
        if (floors - 1 - f) % loot_every != 2:
            continue
        if HELI in plan.slots[f]:
            continue
        free = [i for i in range(3) if plan.slots[f][i] == NONE]
        if free:
            plan.slots[f][rng.choice(free)] = BONUS
    ensure_lane(plan)
    obstacles = [record(f + 1, plan.slots[f]) for f in range(floors) if not plan.free(f)]
    return {"floors": floors, "obstacles": obstacles}


def ensure_lane(plan):
    """Re-walks the lane from the roof: where the planned lane is blocked, the slot nearest to
    it that is safe and within one slot of the floor above is taken; where none is, the
    lane's hazard on that floor is removed."""
    prev = 1
    for f in range(plan.floors - 1, -1, -1):
        safe = [i for i in range(3) if plan.slots[f][i] not in (AC, COP_R, COP_L) and abs(i - prev) <= 1]
        if not safe:
            plan.slots[f][prev] = NONE
            safe = [prev]
        prev = min(safe, key=lambda i: abs(i - plan.lane[f]))


def tutorial():
    return [
        # 1: hold to descend, drag to steer.
        {"floors": 10, "obstacles": []},
        # 2: loot in open windows, along the way.
        {"floors": 10, "obstacles": [record(7, [NONE, BONUS, NONE]), record(5, [BONUS, NONE, NONE]),
                                    record(3, [NONE, NONE, BONUS])]},
        # 3: an officer: keep clear of his light, or kick him for a boost.
        {"floors": 13, "obstacles": [record(11, [NONE, BONUS, NONE]), record(8, [COP_L, NONE, NONE]),
                                     record(4, [COP_L, NONE, NONE])]},
        # 4: air conditioners are solid: steer round them.
        {"floors": 10, "obstacles": [record(8, [NONE, AC, NONE]), record(6, [NONE, NONE, BONUS]),
                                     record(4, [AC, NONE, NONE]), record(2, [NONE, BONUS, NONE])]},
        # 5: a helicopter sweeps its searchlight: wait for the gap.
        {"floors": 11, "obstacles": [record(9, [NONE, BONUS, NONE]), record(6, [NONE, HELI, NONE]),
                                     record(3, [AC, NONE, NONE])]},
    ]


# name, building style(s), floors (first, last), obstacle share (first, last), helicopters, chains,
# officers at middle windows
MAIN_SETS = [
    ("downtown", ["brick"], (11, 17), (0.28, 0.36), (0, 0), (0, 0), False),
    ("business", ["glass"], (14, 21), (0.33, 0.45), (1, 2), (1, 1), False),
    ("oldtown", ["apartment"], (17, 24), (0.42, 0.52), (1, 2), (1, 2), True),
    ("skyline", ["glass", "brick", "apartment"], (20, 27), (0.5, 0.6), (1, 2), (2, 3), True),
]

# Per level of a main set, what scripts/content/tune_levels.py chose so that the level meets
# its target in settings/level_targets.json: floors, pressure (a scale on the set's obstacle
# share, helicopters and chains at that point of the set) and the layout's variant (another
# random layout with the same numbers). A level without an entry is made from the set's
# curve at pressure 1.
TUNING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "level_tuning.json")


def load_tuning():
    if not os.path.exists(TUNING):
        return {}
    with open(TUNING) as f:
        return json.load(f)


def default_params(set_def, k):
    name, styles, floors, density, helis, chains, mid_cops = set_def
    t = k / 14.0
    return {"floors": int(round(floors[0] + (floors[1] - floors[0]) * t)), "pressure": 1.0, "variant": 0}


def make_level(set_def, k, params, previous_floors=None):
    """Level k (from 0) of a main set. A breather (every fifth) is shorter than the level
    before it and has at most one helicopter and no chain."""
    name, styles, floors, density, helis, chains, mid_cops = set_def
    t = k / 14.0
    pressure = params["pressure"]
    n = params["floors"]
    d = (density[0] + (density[1] - density[0]) * t) * pressure
    h = int(round((helis[0] + (helis[1] - helis[0]) * t) * min(1.0, pressure)))
    c = int(round((chains[0] + (chains[1] - chains[0]) * t) * min(1.0, pressure)))
    if (k + 1) % 5 == 0:
        if previous_floors is not None:
            n = min(n, previous_floors - 1)
        h = min(h, 1)
        c = 0
    rng = random.Random("%s-%d-%d" % (name, k, params["variant"]))
    level = build_level(max(n, 6), min(d, 0.9), rng, heli_count=h, chains=c, mid_cops=mid_cops)
    if len(styles) > 1:
        level["building"] = "levels/buildings/" + styles[k % len(styles)]
    return level


def set_levels(set_def, tuning):
    name = set_def[0]
    chosen = tuning.get("levels/" + name, [])
    levels = []
    for k in range(15):
        params = chosen[k] if k < len(chosen) and chosen[k] else default_params(set_def, k)
        levels.append(make_level(set_def, k, params, levels[-1]["floors"] if levels else None))
    return levels


def write_set(set_def, levels):
    name, styles = set_def[0], set_def[1]
    data = {"levels": levels}
    if len(styles) == 1:
        data = {"building": "levels/buildings/" + styles[0], "levels": levels}
    write_json("levels/%s.json" % name, data)


def main():
    for name, layout in SHARED.items():
        write_json("levels/floors/%s.json" % name, layout)
    write_json("levels/tutorial.json", {"building": "levels/buildings/brick", "levels": tutorial()})
    tuning = load_tuning()
    for set_def in MAIN_SETS:
        write_set(set_def, set_levels(set_def, tuning))
    write_json("settings/levels.json",
               {"skipSets": 1, "sets": ["levels/tutorial"] + ["levels/" + s[0] for s in MAIN_SETS]})


if __name__ == "__main__":
    main()
