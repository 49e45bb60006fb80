#!/usr/bin/env bash
# Takes the screenshots of the game at 540x960 into docs/ by playing scripted runs in a window
# under Xvfb: the menu, a run, the complete panel, the game-over panel, a run on each building
# style, and the moments a player must be able to read (a kick, a pick with the loot counter,
# a searchlight capture, a crash, the complete card with its haul, the tutorial's hints).
# Scripted windowed runs step by fixed frames from a fixed seed, so running it again gives the
# same files, byte for byte.
# Usage: scripts/screenshots.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The decimal text of a number as the save stores it: the hex of its bytes.
saved() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | tr a-f A-F; }

# shot NAME LEVEL FRAMES [SCRIPT-EVENTS [HINTS]]: plays LEVEL (saved as the level reached)
# for FRAMES frames with the scripted events, and keeps the last frame. HINTS is the saved
# mask of tutorial hints already seen: 0 (the default) is a new player, 31 one who has seen
# them all.
shot() {
  local name=$1 level=$2 frames=$3 events=${4:-} hints=${5:-0}
  local save="$work/save-$name"
  mkdir -p "$save"
  printf '{"LevelKey":"%s","HintsKey":"%s"}' "$(saved "$level")" "$(saved "$hints")" >"$save/save.json"
  printf '{ "frameTime": 0.0166667, "events": [ %s ] }' "$events" >"$work/$name.json"
  scripts/with-xvfb.sh "$build/rappel" --save-dir "$save" --frames "$frames" --script "$work/$name.json" \
    --screenshot "docs/screenshot-$name.png" >/dev/null 2>&1
  echo "docs/screenshot-$name.png"
}

hold='{"frame": 30, "down": [270, 200]}'
shot menu 1 60 "" 31
shot run 2 520 "$hold, {\"frame\": 300, \"move\": [250, 200]}, {\"frame\": 340, \"move\": [270, 200]}" 31
shot complete 1 1150 "$hold, {\"frame\": 1000, \"up\": [270, 200]}" 31
shot gameover 4 600 "$hold, {\"frame\": 560, \"up\": [270, 200]}" 31
# A run on each building style: downtown's brick, the business district's glass, the old
# town's apartments.
for style in brick:10 glass:25 apartment:40; do
  shot "run-${style%%:*}" "${style##*:}" 560 "$hold, {\"frame\": 520, \"up\": [270, 200]}" 31
done

# The moments, on the tutorial's levels. Level 3: steered left onto the officer of the sixth
# floor as he leans out, kicked at frame 586, reeling back into his room.
kick="$hold, {\"frame\": 420, \"move\": [90, 200]}"
shot kick 3 592 "$kick" 31
shot kick-after 3 612 "$kick" 31
# Level 2: the first loot is picked at frame 466 and the counter pops to 1.
shot pick 2 472 "$hold" 31
# Level 5: the helicopter's searchlight catches him at frame 573.
shot searchlight 5 576 "$hold" 31
# Level 4: into the air conditioner at frame 378.
shot crash 4 381 "$hold" 31
# Level 2 steered through all three windows of loot: the card shows "+3".
shot haul 2 1480 "$hold, {\"frame\": 470, \"move\": [90, 200]}, {\"frame\": 640, \"move\": [450, 200]}, {\"frame\": 1150, \"up\": [450, 200]}" 31
# What a new player is taught, each the first time it appears.
shot hint-hold 1 60
shot hint-drag 1 290 "$hold"
shot hint-loot 2 400 "$hold" 3
shot hint-kick 3 575 "$kick" 11
shot hint-helicopter 5 470 "$hold" 15

# The README's strip of all four (ImageMagick's montage, when installed).
if command -v montage >/dev/null; then
  montage docs/screenshot-{menu,run,complete,gameover}.png -tile 4x1 -geometry 270x480+4+0 \
    -background '#1f2433' docs/screenshot-strip.png
  echo docs/screenshot-strip.png
fi
