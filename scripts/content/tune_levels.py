#!/usr/bin/env python3
"""Tunes the generated level sets to the designed curve with the bot in the loop, or just
measures the shipped levels against it.

    python3 scripts/content/tune_levels.py --measure [--levels A-B] [--jobs N]
    python3 scripts/content/tune_levels.py [--sets downtown,business] [--rounds 10] [--jobs N]

--measure plays the shipped levels as they stand (hand-made ones too) with the game's own
`rappel --report` and tells, per level, how far it is from its target in
assets/settings/level_targets.json; exit 1 when any level misses.

Without it, the main sets of scripts/content/make_levels.py are tuned: every round writes
each level of a copy of the assets from its current floors, pressure and layout variant,
plays them all in one report (40 seeds), and moves each level that misses: the floors when
the careful win is too long or too short, the pressure (bisection) when the careless win
rate is off, the layout variant when the bracket has closed without a hit. The best
candidate of each level goes to scripts/content/level_tuning.json and make_levels.py writes
the shipped sets from it, so the levels stay plain JSON a designer may edit (and measure
again with --measure). Then run scripts/difficulty.py --play for the committed report.
"""
import argparse
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_curve  # noqa: E402
import make_levels  # noqa: E402
import prefab_kit  # noqa: E402

ROOT = level_curve.ROOT
RAPPEL = os.path.join(ROOT, "build/release/rappel")
PRESSURE_RANGE = (0.0, 2.2)


def run_report(rappel, assets, levels, seeds, jobs, out):
    command = [rappel, "--report", out, "--levels", levels, "--seeds", str(seeds)]
    if jobs:
        command += ["--jobs", str(jobs)]
    if assets:
        command += ["--assets", assets]
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("tune_levels.py: the report failed (exit %d): %s" % (result.returncode, result.stderr[-2000:]))
    with open(out) as f:
        return json.load(f)["levels"]


def describe(row, targets):
    target = level_curve.target_of(row, targets)
    careful = row["careful"]
    time = "%.1f s" % careful["winTime"] if careful["won"] else "lost"
    miss = "" if target is None else "%+.0f" % (level_curve.rate_of(row) - target)
    return "level %3d  %-18s #%-2d  target %4s  careless %5.1f%%  %5s  careful %s" % (
        row["level"], row["set"], row["levelInSet"], target, level_curve.rate_of(row), miss, time)


def measure(args, targets):
    with tempfile.TemporaryDirectory(prefix="rappel-measure-") as scratch:
        rows = run_report(args.rappel, None, args.levels, args.seeds, args.jobs, os.path.join(scratch, "r.json"))
    for row in rows:
        print(describe(row, targets))
    lines, ok = level_curve.verdict(rows, targets)
    print("\n".join(lines))
    return 0 if ok else 1


class Candidate:
    """One level being tuned: where it stands and every measurement so far."""

    def __init__(self, set_def, k, params):
        self.set_def, self.k = set_def, k
        self.params = dict(params)
        self.low, self.high = PRESSURE_RANGE
        self.history = []  # (params, rate, careful won, careful time)
        self.done = False
        # A breather stays shorter than the level before it (make_levels clamps it), so
        # floors beyond that cap would change nothing.
        self.floor_cap = 10 ** 6

    def score(self, entry, target, limits):
        params, rate, won, time = entry
        hard = 0 if won and limits["min"] <= time <= limits["max"] else 1000
        return hard + abs(rate - target)

    def best(self, target, limits):
        return min(self.history, key=lambda e: self.score(e, target, limits))

    def update(self, row, target, targets):
        limits = targets["carefulWinTime"]
        rate = level_curve.rate_of(row)
        careful = row["careful"]
        won, time = careful["won"], careful.get("winTime", 0.0)
        self.history.append((dict(self.params), rate, won, time))
        p = self.params
        if won and limits["min"] <= time <= limits["max"] and abs(rate - target) <= 3:
            self.done = True
            return
        if won and time > limits["max"] - 2:
            p["floors"] = max(8, p["floors"] - max(1, int(round((time - (limits["max"] - 6)) / 1.4))))
            return
        if won and time < limits["min"] + 0.3 and p["floors"] < self.floor_cap:
            p["floors"] += 2
            return
        if not won or rate < target:
            self.high = p["pressure"]
        else:
            self.low = p["pressure"]
        if self.high - self.low < 0.04:
            # The bracket closed without a hit: another layout with the same numbers.
            p["variant"] += 1
            self.low, self.high = PRESSURE_RANGE
            p["pressure"] = 1.0
            return
        p["pressure"] = round((self.low + self.high) / 2, 3)


def write_sets(candidates_by_set):
    for set_def in make_levels.MAIN_SETS:
        cands = candidates_by_set.get(set_def[0])
        if cands is None:
            continue
        levels = []
        for c in cands:
            if levels and (c.k + 1) % 5 == 0:
                c.floor_cap = levels[-1]["floors"] - 1
                c.params["floors"] = min(c.params["floors"], c.floor_cap)
            levels.append(make_levels.make_level(set_def, c.k, c.params, levels[-1]["floors"] if levels else None))
        make_levels.write_set(set_def, levels)


def first_levels(list_path):
    """Level numbers of each set's levels on the first pass."""
    with open(os.path.join(ROOT, "assets", list_path)) as f:
        sets = json.load(f)["sets"]
    numbers, level = {}, 1
    for path in sets:
        with open(os.path.join(ROOT, "assets", path + ".json")) as f:
            count = len(json.load(f)["levels"])
        numbers[path] = (level, level + count - 1)
        level += count
    return numbers


def tune(args, targets):
    wanted = [s for s in make_levels.MAIN_SETS if not args.sets or s[0] in args.sets.split(",")]
    tuning = make_levels.load_tuning()
    candidates = {}
    for set_def in wanted:
        chosen = tuning.get("levels/" + set_def[0], [])
        candidates[set_def[0]] = [Candidate(set_def, k, chosen[k] if k < len(chosen) else
                                            make_levels.default_params(set_def, k)) for k in range(15)]
    spans = first_levels("settings/levels.json")
    ranges = [spans["levels/" + s[0]] for s in wanted]
    levels_arg = "%d-%d" % (min(r[0] for r in ranges), max(r[1] for r in ranges))
    scratch = tempfile.mkdtemp(prefix="rappel-tune-")
    assets = os.path.join(scratch, "assets")
    shutil.copytree(os.path.join(ROOT, "assets"), assets)
    shipped_root = prefab_kit.ASSETS
    try:
        for round_number in range(1, args.rounds + 1):
            prefab_kit.ASSETS = assets
            write_sets(candidates)
            rows = run_report(args.rappel, assets, levels_arg, args.seeds, args.jobs, os.path.join(scratch, "r.json"))
            open_count = 0
            for row in rows:
                name = row["set"].rsplit("/", 1)[-1]
                if name not in candidates:
                    continue
                c = candidates[name][row["levelInSet"] - 1]
                if c.done:
                    continue
                c.update(row, level_curve.target_of(row, targets), targets)
                open_count += 0 if c.done else 1
            print("round %d: %d levels still off their target" % (round_number, open_count), flush=True)
            if open_count == 0:
                break
        for name, cands in candidates.items():
            key = "levels/" + name
            values = targets["sets"][key]
            tuning[key] = [c.best(values[c.k], targets["carefulWinTime"])[0] for c in cands]
        with open(make_levels.TUNING, "w") as f:
            json.dump(tuning, f, indent=1, sort_keys=True)
            f.write("\n")
        prefab_kit.ASSETS = shipped_root
        make_levels.main()
    finally:
        prefab_kit.ASSETS = shipped_root
        shutil.rmtree(scratch, ignore_errors=True)
    print("wrote %s and the level sets; now run: %s" % (os.path.relpath(make_levels.TUNING, ROOT), level_curve.REMAKE))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--measure", action="store_true", help="only measure the shipped levels")
    parser.add_argument("--levels", default="1-80", help="levels to measure (A-B)")
    parser.add_argument("--sets", default="", help="main sets to tune, comma separated (default: all)")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--seeds", type=int, default=40)
    parser.add_argument("--jobs", type=int, default=0, help="report processes (default: one per core)")
    parser.add_argument("--rappel", default=RAPPEL)
    args = parser.parse_args()
    if not os.path.exists(args.rappel):
        sys.exit("tune_levels.py: %s is not built (cmake --build --preset release --target rappel)" % args.rappel)
    try:
        targets = level_curve.load_targets()
    except (OSError, ValueError) as e:
        sys.exit("tune_levels.py: %s" % e)
    sys.exit(measure(args, targets) if args.measure else tune(args, targets))


if __name__ == "__main__":
    main()
