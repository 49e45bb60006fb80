#!/usr/bin/env python3
"""Writes assets/strings/x-pseudo.json from en.json: every text with accented letters and
about 40 % longer, in brackets, so a layout that only fits English shows up in the text fit
test and on screen. Placeholders ({level}) stay as they are. Run it after changing en.json;
the strings test fails while the pseudo-language lacks a key.

  scripts/pseudo-strings.py [assets/strings]
"""
import json
import math
import re
import sys
from collections import OrderedDict
from pathlib import Path

ACCENTS = str.maketrans(
    "AaCcDdEeGgHhIiJjKkLlNnOoRrSsTtUuWwYyZz",
    "ÅåÇçĐđÉéĜĝĤĥÎîĴĵĶķĻļÑñÖöŔŕŠšŢţÛûŴŵÝýŽž",
)
FILLER = "ŵôŕđ ĺôñĝ "
PLACEHOLDER = re.compile(r"(\{[a-z_]+\})")


def pseudo(text: str) -> str:
    parts = PLACEHOLDER.split(text)
    accented = "".join(part if PLACEHOLDER.fullmatch(part) else part.translate(ACCENTS) for part in parts)
    extra = max(2, math.ceil(len(text) * 0.4) - 2)  # the brackets count towards the 40 %
    filler = (FILLER * (extra // len(FILLER) + 1))[:extra].rstrip()
    return "[" + accented + " " + filler + "]"


def main() -> None:
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets/strings")
    english = json.loads((folder / "en.json").read_text(encoding="utf-8"), object_pairs_hook=OrderedDict)
    strings = OrderedDict()
    for key, value in english["strings"].items():
        strings[key] = [pseudo(v) for v in value] if isinstance(value, list) else pseudo(value)
    out = {"name": "Pseudo", "strings": strings}
    (folder / "x-pseudo.json").write_text(json.dumps(out, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
