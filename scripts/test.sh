#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and runs every test, rendering tests
# included (they start their own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
jobs=$(nproc 2>/dev/null || echo 2)
ctest --preset debug -j "$jobs"
