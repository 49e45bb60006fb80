#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and the browser page (build/web), and
# runs every test: rendering tests start their own Xvfb, the browser test its own server
# and headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh web browser
cmake --preset debug >/dev/null
cmake --build --preset debug
./scripts/build-web.sh
jobs=$(nproc 2>/dev/null || echo 2)
RAPPEL_REQUIRE_BROWSER_TEST=1 ctest --preset debug -j "$jobs"
