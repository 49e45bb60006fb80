#!/usr/bin/env bash
# The browser build beside the desktop build, in one run on this machine: the page's size,
# navigation to first frame and frame cost in headless Chromium (SwiftShader), then the
# desktop's window open to first frame and frame cost under Xvfb (Mesa llvmpipe).
# Builds what is missing: the page (scripts/build-web.sh) and the release benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/web/index.html ] || ./scripts/build-web.sh
(cd tests/web && { npm ls --depth=0 >/dev/null 2>&1 || npm ci --no-audit --no-fund --loglevel=error; })
cmake --preset release >/dev/null
cmake --build --preset release --target bench_window_frame >/dev/null
echo "== browser (headless Chromium, SwiftShader)"
node bench/web_page.mjs "$@"
echo "== desktop (540x960 window under Xvfb, Mesa llvmpipe)"
SDL_AUDIODRIVER=dummy scripts/with-xvfb.sh build/release/bench/bench_window_frame
