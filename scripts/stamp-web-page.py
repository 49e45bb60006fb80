#!/usr/bin/python3
"""Names a build of the browser page by its content, last step of the page's build.

Writes PAGE/index.html and PAGE/sw.js from their templates in WEB (app/web/): the page
carries the build's name in <meta name="rappel-build">, the service worker the same name and
the SHA-256 of every file it keeps for offline visits (everything in PAGE but itself). The
name is a hash of those files and of both templates, so any change to the page, the game or
its assets makes a new build, and the same sources make the same name.

The page's own words, shown before the game and its string tables are loaded, come from the
same tables (STRINGS, assets/strings/): each RAPPEL_STRINGS("key") in the page becomes
{ "<language code>": "text", ... } for every language a player may get (not the pseudo one).

Usage: stamp-web-page.py PAGE WEB STRINGS
"""
import hashlib
import json
import re
import sys
from pathlib import Path

BUILD_MARK = "@RAPPEL_BUILD@"
FILES_MARK = "'@RAPPEL_FILES@'"
WORKER = "sw.js"
PAGE = "index.html"
STRINGS_MARK = re.compile(r'RAPPEL_STRINGS\("([a-z0-9_.]+)"\)')


def page_words(text, strings_dir):
    """The page with each RAPPEL_STRINGS("key") replaced by the key's text in every language."""
    tables = {}
    for path in sorted(Path(strings_dir).glob("*.json")):
        if not path.stem.startswith("x-"):
            tables[path.stem] = json.loads(path.read_text(encoding="utf-8"))["strings"]

    def words(match):
        key = match.group(1)
        if key not in tables.get("en", {}):
            raise SystemExit(f"stamp-web-page: {Path(strings_dir) / 'en.json'} has no {key}, which the page shows")
        # A language without the key shows English, as the game does.
        found = {code: table[key] for code, table in tables.items() if isinstance(table.get(key), str)}
        return json.dumps(found, ensure_ascii=False, sort_keys=True)

    return STRINGS_MARK.sub(words, text)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def stamp(page_dir, web_dir, strings_dir):
    page_dir, web_dir = Path(page_dir), Path(web_dir)
    page_template = page_words((web_dir / PAGE).read_text(encoding="utf-8"), strings_dir)
    worker_template = (web_dir / WORKER).read_text(encoding="utf-8")
    for text, name in ((page_template, PAGE), (worker_template, WORKER)):
        if BUILD_MARK not in text:
            raise SystemExit(f"stamp-web-page: {web_dir / name} has no {BUILD_MARK} to stamp")
    if FILES_MARK not in worker_template:
        raise SystemExit(f"stamp-web-page: {web_dir / WORKER} has no {FILES_MARK} to stamp")

    files = {}
    for path in sorted(page_dir.rglob("*")):
        name = path.relative_to(page_dir).as_posix()
        if path.is_file() and name not in (PAGE, WORKER):
            files[name] = sha256(path.read_bytes())
    content = hashlib.sha256()
    for name, digest in files.items():
        content.update(f"{name} {digest}\n".encode())
    content.update(page_template.encode())
    content.update(worker_template.encode())
    build = content.hexdigest()[:16]

    page = page_template.replace(BUILD_MARK, build).encode()
    (page_dir / PAGE).write_bytes(page)
    files[PAGE] = sha256(page)
    worker = worker_template.replace(BUILD_MARK, build).replace(FILES_MARK, json.dumps(files, indent=2, sort_keys=True))
    (page_dir / WORKER).write_text(worker, encoding="utf-8")
    return build


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    print(f"stamp-web-page: build {stamp(sys.argv[1], sys.argv[2], sys.argv[3])}")
