#!/usr/bin/env bash
# The browser test (tests/web): serves build/web on 127.0.0.1 and plays it in headless
# Chromium at 540x960. Screenshots land in build/web-test/.
#   scripts/test-web.sh            installs the test's npm package (playwright-core) if needed
# Without a built page (scripts/build-web.sh) or a Chromium (install-deps.sh browser) it
# skips with exit status 77, as CTest expects, unless RAPPEL_REQUIRE_BROWSER_TEST=1 (CI),
# where either is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

missing() {
  if [ "${RAPPEL_REQUIRE_BROWSER_TEST:-0}" = 1 ]; then
    echo "test-web: $1" >&2
    exit 1
  fi
  echo "test-web: skipped: $1"
  exit 77
}

[ -f build/web/index.html ] || missing "no page in build/web (run scripts/build-web.sh)"
command -v node >/dev/null || missing "no Node.js (run scripts/install-deps.sh browser)"
if [ -z "${RAPPEL_CHROMIUM:-}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  missing "no Chromium (run scripts/install-deps.sh browser, or set RAPPEL_CHROMIUM)"
fi
if ! (cd tests/web && npm ls --depth=0 >/dev/null 2>&1); then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node --test --test-reporter=spec tests/web/browser.test.mjs
