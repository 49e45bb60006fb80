#!/usr/bin/python3
"""The browser page's assets (scripts/pack-web-assets.py): the same data in fewer bytes, and a
font that still draws every text the game ships, in every language.

Run by CTest as web_assets; exits 77 (skipped) without fontTools (python3-fonttools)."""
import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

try:
    from fontTools.ttLib import TTFont
except ImportError:
    print("web_assets: skipped: no fontTools (scripts/install-deps.sh web installs python3-fonttools)")
    sys.exit(77)

ROOT = Path(__file__).resolve().parents[2]
PACKER = ROOT / "scripts/pack-web-assets.py"
ASSETS = ROOT / "assets"
FONT = Path("fonts/DejaVuSans-Bold.ttf")


def pack(source, dest):
    return subprocess.run([sys.executable, str(PACKER), str(source), str(dest)], capture_output=True, text=True)


def strings_in(value):
    if isinstance(value, str):
        return [value]
    if isinstance(value, list):
        return [s for item in value for s in strings_in(item)]
    if isinstance(value, dict):
        return [s for item in value.values() for s in strings_in(item)]
    return []


def drawn(font_path):
    return {chr(code) for code in TTFont(font_path).getBestCmap()}


class ShippedAssets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.packed = Path(cls.work.name) / "assets"
        result = pack(ASSETS, cls.packed)
        assert result.returncode == 0, result.stderr

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_shipped_text_can_be_drawn_with_the_cut_font(self):
        glyphs = drawn(self.packed / FONT)
        # The string tables of every language first, named in the failure, then every other
        # text an asset carries.
        tables = sorted(ASSETS.glob("strings/*.json"))
        for path in tables + sorted(p for p in ASSETS.rglob("*.json") if p not in tables):
            texts = strings_in(json.loads(path.read_text(encoding="utf-8")))
            missing = {c for text in texts for c in text if c.isprintable() and not c.isspace()} - glyphs
            self.assertFalse(missing, f"{path.relative_to(ROOT)}: {sorted(missing)} not in the page's font")
        # What the game writes by itself: digits, signs and Latin letters.
        self.assertLessEqual({chr(c) for c in range(0x21, 0x7F)}, glyphs)

    def test_the_font_is_cut_to_a_fraction_and_still_reads_as_the_same_font(self):
        source, cut = ASSETS / FONT, self.packed / FONT
        self.assertLess(cut.stat().st_size, source.stat().st_size / 4)
        self.assertEqual(TTFont(cut)["name"].getDebugName(4), TTFont(source)["name"].getDebugName(4))
        # The rasteriser kerns pairs such as "AV" from the font's kerning.
        font = TTFont(cut)
        features = {r.FeatureTag for r in font["GPOS"].table.FeatureList.FeatureRecord} if "GPOS" in font else set()
        self.assertTrue("kern" in font or "kern" in features)

    def test_json_holds_the_same_values_without_whitespace_and_other_files_are_copied(self):
        for path in ASSETS.rglob("*"):
            if not path.is_file() or path.relative_to(ASSETS) == FONT:
                continue
            target = self.packed / path.relative_to(ASSETS)
            if path.name == "README.md":
                self.assertFalse(target.exists(), f"{target}: authors' notes are not shipped")
            elif path.suffix == ".json":
                packed = target.read_text(encoding="utf-8")
                self.assertEqual(json.loads(packed), json.loads(path.read_text(encoding="utf-8")), path)
                self.assertEqual(packed, json.dumps(json.loads(packed), ensure_ascii=False, separators=(",", ":")), path)
            else:
                self.assertEqual(target.read_bytes(), path.read_bytes(), path)


class Fixture(unittest.TestCase):
    """A two-file asset folder with the real font, for what the shipped texts may not show."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.source = Path(self.work.name) / "assets"
        (self.source / "fonts").mkdir(parents=True)
        shutil.copyfile(ASSETS / FONT, self.source / FONT)
        (self.source / "strings").mkdir()

    def tearDown(self):
        self.work.cleanup()

    def write(self, name, text):
        (self.source / name).write_text(text, encoding="utf-8")

    def test_keeps_the_characters_of_every_language_and_drops_the_rest(self):
        self.write("strings/ru.json", json.dumps({"name": "Русский", "strings": {"a": ["Держи!", "Ещё"]}}))
        self.write("strings/tr.json", json.dumps({"name": "Türkçe", "strings": {"b": "Yakalandın\nğş"}}))
        dest = Path(self.work.name) / "out"
        result = pack(self.source, dest)
        self.assertEqual(result.returncode, 0, result.stderr)
        glyphs = drawn(dest / FONT)
        self.assertLessEqual(set("РусскийДержиЕщёTürkçeYakalandınğş"), glyphs)
        # Not in any text: a Cyrillic letter, a German one, a Greek one.
        self.assertFalse({"Ж", "ß", "Ω"} & glyphs)
        self.assertNotIn("\n", glyphs)

    def test_fails_naming_the_file_or_the_character(self):
        cases = [
            ("broken.json", '{"a": "b",', "broken.json"),
            ("strings/ja.json", json.dumps({"name": "日本語", "strings": {}}), "U+65E5"),
        ]
        for name, text, named in cases:
            with self.subTest(name=name):
                self.write(name, text)
                dest = Path(self.work.name) / "out"
                result = pack(self.source, dest)
                self.assertEqual(result.returncode, 1)
                self.assertIn(named, result.stderr)
                (self.source / name).unlink()


if __name__ == "__main__":
    unittest.main()
