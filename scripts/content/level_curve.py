"""The designed difficulty curve (assets/settings/level_targets.json) and how a level report
measures up to it. Shared by scripts/content/tune_levels.py and scripts/difficulty.py.

The target of a level is the careless bot's win rate, in percent, that its set's list gives
at the level's place in the set; the sets repeat from skipSets with the same targets. A level
meets its target when the measured rate is within `tolerance` points of it, the careful bot
wins, and the careful win takes between carefulWinTime.min and .max seconds (the first
`firstLevels` levels at most `firstLevelsMax`). Over the whole report the mean absolute step
between consecutive levels' careless rates stays at most `maxMeanStep` points; a step into or
out of a breather (every fifth level of a set) and a step into a set's first level are the
curve's own and do not count.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TARGETS = os.path.join(ROOT, "assets/settings/level_targets.json")
# The one command that remakes the committed report, its picture and its table.
REMAKE = "python3 scripts/difficulty.py --play"


def load_targets(path=TARGETS):
    with open(path) as f:
        targets = json.load(f)
    for key in ("tolerance", "carefulWinTime", "maxMeanStep", "sets"):
        if key not in targets:
            raise ValueError("%s: missing key '%s'" % (path, key))
    for name, values in targets["sets"].items():
        if not values or not all(isinstance(v, (int, float)) and 0 <= v <= 100 for v in values):
            raise ValueError("%s: /sets/%s: targets are percentages from 0 to 100" % (path, name))
    return targets


def is_breather(row):
    return row["levelInSet"] % 5 == 0


def target_of(row, targets):
    values = targets["sets"].get(row["set"])
    if values is None or row["levelInSet"] > len(values):
        return None
    return values[row["levelInSet"] - 1]


def rate_of(row):
    return 100.0 * row.get("carelessWinRate", 0.0)


def level_problems(row, targets, position):
    """What keeps one report row from its target ([] when it meets it). `position` is the
    row's place in the report from 0 (the first levels have the shorter time limit)."""
    problems = []
    target = target_of(row, targets)
    if target is None:
        problems.append("no target for %s #%d" % (row["set"], row["levelInSet"]))
    elif abs(rate_of(row) - target) > targets["tolerance"]:
        problems.append("careless %.0f%% vs target %d%%" % (rate_of(row), target))
    careful = row["careful"]
    limits = targets["carefulWinTime"]
    if not careful["won"]:
        problems.append("careful bot lost (%s, floor %s)" % (careful.get("stoppedBy"), careful.get("floor")))
    else:
        high = limits["firstLevelsMax"] if row["level"] <= limits["firstLevels"] else limits["max"]
        if not limits["min"] <= careful["winTime"] <= high:
            problems.append("careful win %.1f s outside %g-%g s" % (careful["winTime"], limits["min"], high))
    return problems


def mean_step(rows):
    steps = [abs(rate_of(b) - rate_of(a)) for a, b in zip(rows, rows[1:])
             if not is_breather(a) and not is_breather(b) and b["levelInSet"] != 1]
    return sum(steps) / len(steps) if steps else 0.0


def verdict(rows, targets):
    """(lines, ok): one line per level that misses, and the curve's step."""
    lines = []
    for i, row in enumerate(rows):
        problems = level_problems(row, targets, i)
        if problems:
            lines.append("level %d (%s #%d): %s" % (row["level"], row["set"], row["levelInSet"], "; ".join(problems)))
    step = mean_step(rows)
    step_ok = step <= targets["maxMeanStep"]
    lines.append("mean step between consecutive careless rates: %.1f points (at most %g)%s"
                 % (step, targets["maxMeanStep"], "" if step_ok else ": too steep"))
    return lines, len(lines) == 1 and step_ok
