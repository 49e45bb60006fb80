#!/bin/sh
# Rappel against the bare floor programs: start-up, frames on all cores and on two, game
# logic (time and callgrind instructions) and peak memory, with the ratios. Needs a release
# build (cmake --preset release && cmake --build --preset release), Xvfb, valgrind and
# GNU time. Every option is listed by --help; the usual ones:
#   bench/compare.sh --runs 15                          # the game
#   bench/compare.sh --scene scenes/showcase --runs 15  # another scene
set -eu
exec python3 "$(dirname "$0")/compare.py" "$@"
