#!/usr/bin/env bash
# Takes the screenshots of the game at 540x960 (menu, a run, the complete panel, the
# game-over panel, a run on each building style) into docs/, by playing scripted runs in a
# window under Xvfb.
# Usage: scripts/screenshots.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME LEVEL FRAMES [SCRIPT-EVENTS]: plays LEVEL (saved as the level reached) for
# FRAMES frames with the scripted events, and keeps the last frame.
shot() {
  local name=$1 level=$2 frames=$3 events=${4:-}
  local save="$work/save-$name"
  mkdir -p "$save"
  # The saved level number, as the game stores it: the hex of its decimal text.
  printf '{"LevelKey":"%s"}' "$(printf '%s' "$level" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)" >"$save/save.json"
  printf '{ "frameTime": 0.0166667, "events": [ %s ] }' "$events" >"$work/$name.json"
  scripts/with-xvfb.sh "$build/rappel" --save-dir "$save" --frames "$frames" --script "$work/$name.json" \
    --screenshot "docs/screenshot-$name.png" >/dev/null 2>&1
  echo "docs/screenshot-$name.png"
}

hold='{"frame": 30, "down": [270, 200]}'
shot menu 1 60
shot run 2 520 "$hold, {\"frame\": 300, \"move\": [250, 200]}, {\"frame\": 340, \"move\": [270, 200]}"
shot complete 1 1150 "$hold, {\"frame\": 1000, \"up\": [270, 200]}"
shot gameover 4 600 "$hold, {\"frame\": 560, \"up\": [270, 200]}"
# A run on each building style: downtown's brick, the business district's glass, the old
# town's apartments.
for style in brick:10 glass:25 apartment:40; do
  shot "run-${style%%:*}" "${style##*:}" 560 "$hold, {\"frame\": 520, \"up\": [270, 200]}"
done

# The README's strip of all four (ImageMagick's montage, when installed).
if command -v montage >/dev/null; then
  montage docs/screenshot-{menu,run,complete,gameover}.png -tile 4x1 -geometry 270x480+4+0 \
    -background '#1f2433' docs/screenshot-strip.png
  echo docs/screenshot-strip.png
fi
