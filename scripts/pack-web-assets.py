#!/usr/bin/python3
"""The assets the browser page downloads, made smaller than the source tree's assets/:

- every JSON file packed without whitespace (the same values, so the game reads the same);
- the UI font cut down to the characters the shipped texts use: every string value of every
  JSON file (the string tables of all languages among them), plus printable ASCII, which the
  game composes at run time (level numbers, counts);
- the authors' notes (README.md) left out; everything else copied as it is.

Usage: pack-web-assets.py SOURCE DEST
Fails, naming the file, on JSON it cannot read, and when the cut font misses a character.
Needs fontTools (Debian's python3-fonttools, installed by `scripts/install-deps.sh web`).
"""
import json
import os
import shutil
import sys
from pathlib import Path

FONT = Path("fonts/DejaVuSans-Bold.ttf")
# Read by people, not by the game.
LEFT_OUT = {"README.md"}
# Printable ASCII and the ellipsis a text too long for its box ends in: what the game writes
# itself, beside the authored texts.
ALWAYS = {chr(c) for c in range(0x20, 0x7F)} | {"\u2026"}


class PackError(Exception):
    pass


def string_values(value):
    """Every string value in a parsed JSON document (object keys are names, not texts)."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from string_values(item)
    elif isinstance(value, dict):
        for item in value.values():
            yield from string_values(item)


def read_json(path):
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
        raise PackError(f"{path}: {error}") from error


def characters_of(documents):
    """The characters a font must draw for these parsed documents: their strings' and ASCII.
    Line breaks and other control characters are layout, not glyphs."""
    used = set(ALWAYS)
    for document in documents:
        for text in string_values(document):
            used.update(c for c in text if c.isprintable())
    return used


def subset_font(source, dest, characters):
    from fontTools import subset  # imported here: the rest of the packer needs only Python
    from fontTools.ttLib import TTFont

    options = subset.Options()
    # The game's rasteriser reads outlines and the kerning table, never hints.
    options.hinting = False
    options.drop_tables += ["DSIG", "FFTM"]
    options.name_IDs = ["*"]  # the copyright and licence stay with the font
    options.notdef_outline = True
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters])
    subsetter.subset(font)
    font.save(dest)
    drawn = set(TTFont(dest).getBestCmap())
    missing = sorted(c for c in characters if ord(c) not in drawn and not c.isspace())
    if missing:
        names = " ".join(f"U+{ord(c):04X}" for c in missing)
        raise PackError(f"{source} cannot draw {len(missing)} character(s) the texts use: {names}")


def pack(source, dest):
    source, dest = Path(source), Path(dest)
    if dest.exists():
        shutil.rmtree(dest)
    documents = []
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if name in LEFT_OUT:
                continue
            path = Path(folder) / name
            target = dest / path.relative_to(source)
            target.parent.mkdir(parents=True, exist_ok=True)
            if path.suffix == ".json":
                document = read_json(path)
                documents.append(document)
                target.write_text(json.dumps(document, ensure_ascii=False, separators=(",", ":")), encoding="utf-8")
            elif path.relative_to(source) != FONT:
                shutil.copyfile(path, target)
    if (source / FONT).exists():
        subset_font(source / FONT, dest / FONT, characters_of(documents))


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        pack(argv[1], argv[2])
    except PackError as error:
        print(f"pack-web-assets: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
