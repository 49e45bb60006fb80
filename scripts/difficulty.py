#!/usr/bin/env python3
"""Draws the difficulty curve of the levels from a level report and writes the level tables.

    python3 scripts/difficulty.py [--play] [--jobs N] [--report FILE] [--png FILE] [--table FILE]

--play first plays the report with the release build (build/release/rappel --report FILE,
40 careless seeds a level, every core unless --jobs says otherwise); without it the report
on disk is drawn. The picture (matplotlib) shows per level the designed target
(assets/settings/level_targets.json), the careless bot's measured win rate with its 90 %
interval, the careful bot's win time on the right axis with the 40 s line, and the sets'
boundaries; a level the careful bot did not win is marked red. The report's table goes into
the marked section of docs/levels.md and the careful win times into the level list's "time
a win takes" column (scripts/level_table.py); the rest of the file is left alone. Last, it
says which levels miss their target.
"""
import argparse
import json
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts", "content"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import level_curve  # noqa: E402
import level_table  # noqa: E402

BEGIN = "<!-- level-report:begin -->"
END = "<!-- level-report:end -->"
SEEDS = 40
# Debian's python3-matplotlib (scripts/install-deps.sh) belongs to Debian's Python; a python3
# from elsewhere on the PATH (pyenv, a virtualenv) hands the run over to it.
SYSTEM_PYTHON = "/usr/bin/python3"


def import_pyplot():
    try:
        import matplotlib
    except ImportError:
        if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
        sys.exit("difficulty.py: needs matplotlib (scripts/install-deps.sh installs python3-matplotlib)")
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot
    return pyplot


def set_name(path):
    return path.rsplit("/", 1)[-1]


def interval(wins, n, z=1.645):
    """The 90 % Wilson interval of a win rate, in percent."""
    if n == 0:
        return 0.0, 0.0
    p = wins / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return 100 * max(0.0, centre - half), 100 * min(1.0, centre + half)


def draw(levels, targets, path):
    pyplot = import_pyplot()
    numbers = [l["level"] for l in levels]
    rates = [level_curve.rate_of(l) for l in levels]
    lows, highs = [], []
    for l in levels:
        n = len(l.get("careless", []))
        low, high = interval(sum(1 for a in l.get("careless", []) if a["won"]), n)
        lows.append(level_curve.rate_of(l) - low)
        highs.append(high - level_curve.rate_of(l))
    won = [l["careful"]["won"] for l in levels]

    figure, rate_axis = pyplot.subplots(figsize=(max(12, len(levels) * 0.2), 6.5), dpi=100)
    rate_axis.bar(numbers, rates, width=0.7, color=["#5a8cc8" if w else "#d23232" for w in won],
                  yerr=[lows, highs], error_kw={"ecolor": "#2c4a70", "elinewidth": 0.8, "capsize": 1.5},
                  label="careless bot's win rate (90 % interval)")
    lost = [n for n, w in zip(numbers, won) if not w]
    if lost:
        rate_axis.bar(lost, [100] * len(lost), width=0.7, color="#d23232", alpha=0.35,
                      label="not won by the careful bot")
    target_points = [(l["level"], level_curve.target_of(l, targets)) for l in levels]
    target_points = [(n, t) for n, t in target_points if t is not None]
    tolerance = targets["tolerance"]
    if target_points:
        xs, ts = zip(*target_points)
        rate_axis.fill_between(xs, [max(0, t - tolerance) for t in ts], [min(100, t + tolerance) for t in ts],
                               step=None, color="#3a3a3a", alpha=0.08, label="target ± %d points" % tolerance)
        rate_axis.plot(xs, ts, color="#222222", linewidth=1.6, marker=".", label="target (designed curve)")
    rate_axis.set_ylim(0, 105)
    rate_axis.set_ylabel("careless win rate (%)", color="#2c4a70")
    rate_axis.set_xlabel("level")
    rate_axis.set_xlim(numbers[0] - 0.8, numbers[-1] + 0.8)

    time_axis = rate_axis.twinx()
    times = [l["careful"].get("winTime") if l["careful"]["won"] else None for l in levels]
    time_axis.plot([n for n, t in zip(numbers, times) if t is not None], [t for t in times if t is not None],
                   color="#e6821e", linewidth=1.8, marker="o", markersize=3, label="careful bot's win time")
    limits = targets["carefulWinTime"]
    time_axis.axhline(limits["max"], color="#e6821e", linestyle="--", linewidth=1,
                      label="%g s: the longest a win may take" % limits["max"])
    time_axis.set_ylim(0, max([limits["max"] + 10] + [t + 5 for t in times if t is not None]))
    time_axis.set_ylabel("careful win time (s)", color="#b0601a")

    # Set boundaries and names; the second pass begins where a set comes round again.
    start = 0
    seen = set()
    for i in range(1, len(levels) + 1):
        if i == len(levels) or levels[i]["set"] != levels[start]["set"]:
            name = set_name(levels[start]["set"])
            label = name + (" (again)" if levels[start]["set"] in seen else "")
            seen.add(levels[start]["set"])
            if start > 0:
                rate_axis.axvline(numbers[start] - 0.5, color="#777777", linestyle=":", linewidth=1.2)
            rate_axis.text((numbers[start] + numbers[i - 1]) / 2, 103, label, ha="center", va="center",
                           fontsize=9, color="#333333")
            start = i

    handles, labels = rate_axis.get_legend_handles_labels()
    more_handles, more_labels = time_axis.get_legend_handles_labels()
    rate_axis.legend(handles + more_handles, labels + more_labels, loc="upper center",
                     bbox_to_anchor=(0.5, -0.1), ncol=3, fontsize=8, frameon=False)
    rate_axis.set_title("Difficulty by level: careless bot over %s seeds, careful bot once"
                        % (len(levels[0].get("careless", [])) if levels else "?"))
    figure.tight_layout()
    figure.savefig(path)
    pyplot.close(figure)


def fmt_time(value):
    return f"{value:.1f}"


def table(levels, report, targets):
    rows = [
        BEGIN,
        "",
        "## Level report",
        "",
        f"Written by `scripts/difficulty.py` from the level report (careful bot once, careless bot over "
        f"{report.get('seeds', '?')} seeds per level); do not edit by hand. Remade by `{level_curve.REMAKE}`. "
        "The curve is [difficulty.png](difficulty.png); the targets are `assets/settings/level_targets.json`.",
        "",
        "| level | set | # | target | careless win rate | careful | careful time (s) | careless time (s) | "
        "careless losses | meets its target |",
        "|---:|---|---:|---:|---:|---|---:|---:|---|---|",
    ]
    for i, level in enumerate(levels):
        careful = level["careful"]
        outcome = "won" if careful["won"] else f"**lost**: {careful['stoppedBy']}, floor {careful['floor']}"
        losses = ", ".join(f"{k} {v}" for k, v in sorted(level.get("carelessStoppedBy", {}).items())) or "-"
        target = level_curve.target_of(level, targets)
        problems = level_curve.level_problems(level, targets, i)
        rows.append(
            f"| {level['level']} | {set_name(level['set'])} | {level['levelInSet']} | "
            f"{'-' if target is None else str(target) + '%'} | {round(level_curve.rate_of(level))}% | {outcome} | "
            f"{fmt_time(careful['winTime']) if careful['won'] else '-'} | "
            f"{fmt_time(level['carelessWinTime']) if level.get('carelessWinRate', 0) > 0 else '-'} | {losses} | "
            f"{'yes' if not problems else '**no**: ' + '; '.join(problems)} |")
    lines, ok = level_curve.verdict(levels, targets)
    rows += ["", lines[-1][0].upper() + lines[-1][1:] + ".", "", END, ""]
    return "\n".join(rows)


def write_table(path, text):
    old = open(path).read() if os.path.exists(path) else ""
    if BEGIN in old and END in old:
        head, rest = old.split(BEGIN, 1)
        tail = rest.split(END, 1)[1].lstrip("\n")
        new = head + text + tail
    else:
        new = old.rstrip("\n") + ("\n\n" if old else "") + text
    with open(path, "w") as f:
        f.write(new)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--play", action="store_true", help="play the report first with the release build")
    parser.add_argument("--rappel", default=os.path.join(ROOT, "build/release/rappel"))
    parser.add_argument("--report", default=os.path.join(ROOT, "docs/level-report.json"))
    parser.add_argument("--png", default=os.path.join(ROOT, "docs/difficulty.png"))
    parser.add_argument("--table", default=os.path.join(ROOT, "docs/levels.md"))
    parser.add_argument("--seeds", type=int, default=SEEDS)
    parser.add_argument("--jobs", type=int, default=0, help="report processes (default: one per core)")
    args = parser.parse_args()
    import_pyplot()  # before a long play, so a missing matplotlib is said at once
    try:
        targets = level_curve.load_targets()
    except (OSError, ValueError) as e:
        sys.exit(f"difficulty.py: {e}")
    if args.play:
        if not os.path.exists(args.rappel):
            sys.exit(f"difficulty.py: {args.rappel} is not built (cmake --build --preset release --target rappel)")
        command = [args.rappel, "--report", args.report, "--seeds", str(args.seeds)]
        if args.jobs:
            command += ["--jobs", str(args.jobs)]
        result = subprocess.run(command)
        if result.returncode != 0:
            sys.exit(f"difficulty.py: the report did not finish (exit {result.returncode})")
    try:
        with open(args.report) as f:
            report = json.load(f)
        levels = report["levels"]
    except (OSError, ValueError, KeyError) as e:
        sys.exit(f"difficulty.py: cannot read the report {args.report}: {e}")
    if not levels:
        sys.exit(f"difficulty.py: the report {args.report} has no levels")
    draw(levels, targets, args.png)
    write_table(args.table, table(levels, report, targets))
    level_table.write(args.table, levels)
    lines, ok = level_curve.verdict(levels, targets)
    print(f"wrote {os.path.relpath(args.png, ROOT)} and the level tables in {os.path.relpath(args.table, ROOT)}")
    print("\n".join(lines))
    print("every level meets its target" if ok else "some levels miss their target: "
          "python3 scripts/content/tune_levels.py tunes the generated sets")


if __name__ == "__main__":
    main()
