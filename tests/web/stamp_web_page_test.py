#!/usr/bin/python3
"""The page's stamp (scripts/stamp-web-page.py): the build's name follows its content, the
service worker's list holds every file with its hash, and the page's own words come from the
string tables. Run by CTest as web_stamp."""
import hashlib
import json
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
STAMP = ROOT / "scripts/stamp-web-page.py"


class Stamp(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        work = Path(self.work.name)
        self.page, self.strings = work / "page", work / "strings"
        (self.page / "icons").mkdir(parents=True)
        self.strings.mkdir()
        (self.page / "rappel.wasm").write_bytes(b"\0asm game")
        (self.page / "icons/icon.png").write_bytes(b"png")
        self.web = ROOT / "app/web"
        self.table("en", "Updated")
        self.table("pt-BR", "Atualizado")
        self.table("x-pseudo", "[Ûpđåţéđ]")

    def tearDown(self):
        self.work.cleanup()

    def table(self, code, updated):
        (self.strings / f"{code}.json").write_text(
            json.dumps({"name": code, "strings": {"page.updated": updated}}, ensure_ascii=False), encoding="utf-8")

    def stamp(self, web=None):
        result = subprocess.run([sys.executable, str(STAMP), str(self.page), str(web or self.web), str(self.strings)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        page = (self.page / "index.html").read_text(encoding="utf-8")
        return re.search(r'name="rappel-build" content="([0-9a-f]{16})"', page).group(1), page

    def worker_files(self):
        worker = (self.page / "sw.js").read_text(encoding="utf-8")
        self.assertNotIn("@RAPPEL_", worker)
        return json.loads(re.search(r"const FILES = (\{.*?\});", worker, re.S).group(1))

    def test_the_name_follows_the_content_and_the_worker_lists_every_file_by_its_hash(self):
        first, _ = self.stamp()
        self.assertEqual(self.stamp()[0], first, "the same files make the same build")
        files = self.worker_files()
        self.assertEqual(sorted(files), ["icons/icon.png", "index.html", "rappel.wasm"])
        for name, digest in files.items():
            self.assertEqual(hashlib.sha256((self.page / name).read_bytes()).hexdigest(), digest, name)
        self.assertIn(f"const BUILD = '{first}'", (self.page / "sw.js").read_text(encoding="utf-8"))

        (self.page / "rappel.wasm").write_bytes(b"\0asm another game")
        self.assertNotEqual(self.stamp()[0], first, "a changed file makes another build")

        web = Path(self.work.name) / "web"
        shutil.copytree(self.web, web)
        template = (self.web / "index.html").read_text(encoding="utf-8")
        (web / "index.html").write_text(template.replace("</body>", "<!-- another page -->\n</body>"), encoding="utf-8")
        self.assertNotEqual(self.stamp(web)[0], first, "a changed page makes another build")

    def test_the_page_words_come_from_every_players_language(self):
        _, page = self.stamp()
        self.assertNotIn("RAPPEL_STRINGS", page)
        words = json.loads(re.search(r'var words = (\{.*?\});', page).group(1))
        self.assertEqual(words, {"en": "Updated", "pt-BR": "Atualizado"})  # never the pseudo-language

    def test_a_word_english_lacks_stops_the_build_naming_the_key(self):
        (self.strings / "en.json").write_text(json.dumps({"name": "English", "strings": {}}), encoding="utf-8")
        result = subprocess.run([sys.executable, str(STAMP), str(self.page), str(self.web), str(self.strings)],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("page.updated", result.stderr)


if __name__ == "__main__":
    unittest.main()
