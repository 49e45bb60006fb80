#!/usr/bin/env bash
# Installs what is missing, builds the release preset and plays Rappel.
# Extra arguments go to the game (see README: desktop options).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target rappel
exec ./build/release/rappel "$@"
