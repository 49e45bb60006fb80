#!/usr/bin/env bash
# Installs the Debian packages Rappel builds, tests and plays with, and only those that are
# missing, so a second run does nothing.
#   install-deps.sh            the desktop game, its tests and benchmarks, and the plot of the
#                              level report (scripts/difficulty.py)
#   install-deps.sh web        also the browser build's tools (Emscripten, Debian's source
#                              package tools, fontTools for the page's font, npm for its
#                              JavaScript minifier)
#   install-deps.sh browser    also what the browser test drives (Chromium, Node.js, npm)
# Groups combine (`install-deps.sh web browser`); any other argument is a package to install
# too (scripts/fuzz.sh asks for clang and libFuzzer this way).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libglm-dev libbullet-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  python3-matplotlib
)
for argument in "$@"; do
  case "$argument" in
    web) PACKAGES+=(emscripten dpkg-dev xz-utils python3-fonttools) ;;
    browser) PACKAGES+=(chromium) ;;
    *) PACKAGES+=("$argument") ;;
  esac
done

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Node.js and npm may come from elsewhere than Debian (a newer Node.js brings its own npm).
if [[ " $* " == *" browser "* || " $* " == *" web "* ]]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
