#!/usr/bin/env python3
"""Draws the difficulty curve of the levels from a level report and writes the level table.

    python3 scripts/difficulty.py [--play] [--report FILE] [--png FILE] [--table FILE]

--play first plays the report with the release build (build/release/rappel --report FILE);
without it the report on disk is drawn. The picture (PNG, written here with zlib and struct
only) shows per level the careless bot's win rate (bars) and the careful bot's win time
(line), with the set boundaries marked; a level the careful bot did not win is a red bar.
The table goes into the marked section of docs/levels.md, which is replaced on every run and
leaves the rest of the file alone.
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BEGIN = "<!-- level-report:begin -->"
END = "<!-- level-report:end -->"

# --- a 5 x 7 bitmap font: each glyph is 7 rows of 5 bits, the top row first ------------------
FONT = {
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11110 00001 00001 01110 00001 00001 11110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11100 10010 10001 10001 10001 10010 11100",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    " ": "00000 00000 00000 00000 00000 00000 00000", "-": "00000 00000 00000 11111 00000 00000 00000",
    ".": "00000 00000 00000 00000 00000 01100 01100", "%": "11001 11010 00010 00100 01000 01011 10011",
    "(": "00010 00100 01000 01000 01000 00100 00010", ")": "01000 00100 00010 00010 00010 00100 01000",
    "/": "00001 00010 00010 00100 01000 01000 10000", ":": "00000 01100 01100 00000 01100 01100 00000",
    "#": "01010 01010 11111 01010 11111 01010 01010", ",": "00000 00000 00000 00000 01100 00100 01000",
    "'": "00100 00100 01000 00000 00000 00000 00000",
}


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(background) * (width * height))

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.pixels[i:i + 3] = bytes(color)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, int(y0)), min(self.height, int(y1))):
            row = y * self.width
            for x in range(max(0, int(x0)), min(self.width, int(x1))):
                self.pixels[(row + x) * 3:(row + x) * 3 + 3] = bytes(color)

    def line(self, x0, y0, x1, y1, color, width=2, dash=0):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            if dash and (s // dash) % 2:
                continue
            t = s / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            self.rect(x - width / 2, y - width / 2, x + width / 2, y + width / 2, color)

    def text(self, x, y, text, color, scale=2):
        for ch in text.upper():
            rows = FONT.get(ch, FONT[" "]).split()
            for r, bits in enumerate(rows):
                for c, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + c * scale, y + r * scale, x + (c + 1) * scale, y + (r + 1) * scale, color)
            x += 6 * scale

    @staticmethod
    def text_width(text, scale=2):
        return len(text) * 6 * scale

    def save_png(self, path):
        raw = b"".join(b"\x00" + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


def set_name(path):
    return path.rsplit("/", 1)[-1]


def draw(levels, path):
    n = len(levels)
    left, right, top, bottom = 90, 90, 100, 150
    width = max(900, left + right + n * 14)
    height = 640
    c = Canvas(width, height, (250, 250, 247))
    plot_w, plot_h = width - left - right, height - top - bottom
    x0, y0 = left, top + plot_h  # bottom-left of the plot
    slot = plot_w / max(n, 1)
    max_time = max([l["careful"].get("winTime", 0) for l in levels] + [l.get("carelessWinTime", 0) for l in levels] + [10])
    max_time = (int(max_time / 10) + 1) * 10

    ink, grid = (40, 40, 48), (215, 215, 210)
    means = []
    for i in range(0, 5):  # win rate grid, 0..100 %
        y = y0 - plot_h * i / 4
        c.line(x0, y, x0 + plot_w, y, grid, 1)
        label = f"{i * 25}%"
        c.text(x0 - 10 - Canvas.text_width(label), y - 7, label, (60, 110, 170))
        t = f"{max_time * i // 4}S"
        c.text(x0 + plot_w + 10, y - 7, t, (200, 110, 30))

    # Set boundaries and names, with each set's mean careless win rate.
    spans = []
    start = 0
    for i in range(1, n + 1):
        if i == n or levels[i]["set"] != levels[start]["set"]:
            spans.append((start, i))
            start = i
    for start, end in spans:
        name = set_name(levels[start]["set"]).upper()
        xa, xb = x0 + start * slot, x0 + end * slot
        if start > 0:
            c.line(xa, top - 30, xa, y0, (120, 120, 120), 2, dash=6)
        mean = sum(l.get("carelessWinRate", 0) for l in levels[start:end]) / (end - start)
        for label, y in ((name, top - 42), (f"{round(100 * mean)}%", top - 24)):
            scale = 2 if Canvas.text_width(label, 2) < xb - xa - 4 else 1
            if Canvas.text_width(label, scale) < xb - xa:
                c.text((xa + xb) / 2 - Canvas.text_width(label, scale) / 2, y, label, ink, scale)
        means.append((xa, xb, y0 - plot_h * mean))

    # Careless win rate: bars; a level the careful bot did not win is red.
    for i, level in enumerate(levels):
        rate = level.get("carelessWinRate", 0)
        xa = x0 + i * slot + slot * 0.15
        xb = x0 + (i + 1) * slot - slot * 0.15
        color = (90, 140, 200) if level["careful"]["won"] else (210, 50, 50)
        h = plot_h * rate if level["careful"]["won"] else plot_h
        c.rect(xa, y0 - h, xb, y0, color)
    for xa, xb, y in means:  # the set's mean, over its bars
        c.line(xa + 2, y, xb - 2, y, (30, 60, 110), 3, dash=10)
    # Careful win time: a line through the wins.
    points = [(x0 + (i + 0.5) * slot, y0 - plot_h * l["careful"]["winTime"] / max_time)
              for i, l in enumerate(levels) if l["careful"]["won"]]
    for a, b in zip(points, points[1:]):
        c.line(a[0], a[1], b[0], b[1], (230, 130, 30), 3)
    for p in points:
        c.rect(p[0] - 3, p[1] - 3, p[0] + 4, p[1] + 4, (200, 100, 20))

    # Axes and labels.
    c.line(x0, top, x0, y0, ink, 2)
    c.line(x0, y0, x0 + plot_w, y0, ink, 2)
    step = 1 if n <= 20 else 5
    for i in range(n):
        number = levels[i]["level"]
        if number % step == 0 or i == 0:
            label = str(number)
            c.text(x0 + (i + 0.5) * slot - Canvas.text_width(label) / 2, y0 + 10, label, ink)
    c.text(x0 + plot_w / 2 - Canvas.text_width("LEVEL") / 2, y0 + 32, "LEVEL", ink)
    title = "DIFFICULTY BY LEVEL"
    c.text(width / 2 - Canvas.text_width(title, 3) / 2, 12, title, ink, 3)
    legend = [((90, 140, 200), "CARELESS BOT WIN RATE (LEFT AXIS)"),
              ((230, 130, 30), "CAREFUL BOT WIN TIME (RIGHT AXIS)"),
              ((210, 50, 50), "LEVEL NOT WON BY THE CAREFUL BOT"),
              ((30, 60, 110), "DASHED: THE SET'S MEAN CARELESS WIN RATE (ALSO UNDER ITS NAME)")]
    for i, (color, label) in enumerate(legend):
        lx = x0
        ly = height - 94 + i * 22
        c.rect(lx, ly + 1, lx + 14, ly + 13, color)
        c.text(lx + 22, ly, label, ink)
    c.save_png(path)


def fmt_time(value):
    return f"{value:.1f}"


def table(levels, report):
    rows = [
        BEGIN,
        "",
        "## Level report",
        "",
        f"Written by `scripts/difficulty.py` from the level report (careful bot once, careless bot over "
        f"{report.get('seeds', '?')} seeds per level); do not edit by hand. The curve is "
        "[difficulty.png](difficulty.png).",
        "",
        "| level | set | # | careful | careful time (s) | careless win rate | careless time (s) | careless losses |",
        "|---:|---|---:|---|---:|---:|---:|---|",
    ]
    for level in levels:
        careful = level["careful"]
        outcome = "won" if careful["won"] else f"**lost**: {careful['stoppedBy']}, floor {careful['floor']}"
        losses = ", ".join(f"{k} {v}" for k, v in sorted(level.get("carelessStoppedBy", {}).items())) or "-"
        rows.append(
            f"| {level['level']} | {set_name(level['set'])} | {level['levelInSet']} | {outcome} | "
            f"{fmt_time(careful['winTime']) if careful['won'] else '-'} | "
            f"{round(100 * level.get('carelessWinRate', 0))}% | "
            f"{fmt_time(level['carelessWinTime']) if level.get('carelessWinRate', 0) > 0 else '-'} | {losses} |")
    rows += ["", END, ""]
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
    parser.add_argument("--seeds", type=int, default=20)
    args = parser.parse_args()
    if args.play:
        if not os.path.exists(args.rappel):
            sys.exit(f"difficulty.py: {args.rappel} is not built (cmake --build --preset release --target rappel)")
        result = subprocess.run([args.rappel, "--report", args.report, "--seeds", str(args.seeds)])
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
    draw(levels, args.png)
    write_table(args.table, table(levels, report))
    print(f"wrote {os.path.relpath(args.png, ROOT)} and the level table in {os.path.relpath(args.table, ROOT)}")


if __name__ == "__main__":
    main()
