#!/usr/bin/python3
"""Draws the page's icons (app/web/icons/) with the game's own renderer: a run down the
second level's wall, played by script in a 540x960 window under Xvfb, its last frame cut to
a square around the robber (below the HUD) and scaled down.

- icon-192.png, icon-512.png: the robber and the wall close up;
- icon-maskable-512.png: a wider square, so a launcher's round or rounded mask (which keeps
  the middle 80 %) still shows the whole robber;
- apple-touch-icon.png: 180 px, what iPhones put on the home screen.

Usage: scripts/web-icons.py [BUILD_DIR]   (default build/release; needs its rappel)
Pure Python besides the game: PNG read and written with zlib, scaled by averaging.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "app/web/icons"
WINDOW = (540, 960)
# The robber hangs near (270, 420) of the 540x960 frame some seconds into the run.
CLOSE = (70, 220, 400)  # left, top, side in pixels
WIDE = (0, 150, 540)
ICONS = [("icon-192.png", CLOSE, 192), ("icon-512.png", CLOSE, 512),
         ("icon-maskable-512.png", WIDE, 512), ("apple-touch-icon.png", CLOSE, 180)]


def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        (length,), kind = struct.unpack(">I", data[at:at + 4]), data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or not channels or interlace:
        raise SystemExit(f"{path}: only 8-bit RGB or RGBA, not interlaced")
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cut_and_scale(rows, left, top, side, size):
    """The square (left, top, side) scaled to size x size, each pixel the mean of those it covers."""
    out = []
    for y in range(size):
        y0, y1 = top + y * side // size, top + max((y + 1) * side // size, y * side // size + 1)
        line = []
        for x in range(size):
            x0, x1 = left + x * side // size, left + max((x + 1) * side // size, x * side // size + 1)
            pixels = [rows[j][i] for j in range(y0, y1) for i in range(x0, x1)]
            line.append(tuple(sum(p[k] for p in pixels) // len(pixels) for k in range(3)))
        out.append(line)
    return out


def main(argv):
    build = Path(argv[1]) if len(argv) > 1 else ROOT / "build/release"
    game = build / "rappel"
    if not game.exists():
        raise SystemExit(f"web-icons: no game at {game} (cmake --build --preset release)")
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        (work / "save").mkdir()
        # The second level, saved as the level reached (the hex of its decimal text).
        (work / "save/save.json").write_text(json.dumps({"LevelKey": "32"}))
        script = {"frameTime": 1 / 60, "events": [{"frame": 30, "down": [270, 200]},
                                                  {"frame": 300, "move": [250, 200]},
                                                  {"frame": 340, "move": [270, 200]}]}
        (work / "script.json").write_text(json.dumps(script))
        shot = work / "shot.png"
        subprocess.run([str(ROOT / "scripts/with-xvfb.sh"), str(game), "--save-dir", str(work / "save"),
                        "--window", f"{WINDOW[0]}x{WINDOW[1]}", "--frames", "520", "--script",
                        str(work / "script.json"), "--screenshot", str(shot)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env={**os.environ, "SDL_AUDIODRIVER": "dummy"})
        rows = read_png(shot)
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (left, top, side), size in ICONS:
        write_png(OUT / name, cut_and_scale(rows, left, top, side, size))
        print(OUT / name)


if __name__ == "__main__":
    main(sys.argv)
