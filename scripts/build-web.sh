#!/usr/bin/env bash
# Builds the browser version of Rappel into build/web/: a page of static files (index.html,
# rappel.js, rappel.wasm, rappel.data) that scripts/serve-web.sh or any web server serves.
#
# Installs what is missing (Debian's Emscripten and source package tools), then builds
# SDL2 and Bullet with Emscripten from Debian's own source packages into a cache folder
# outside the source tree, once per machine:
#   ${RAPPEL_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/rappel-web}
# Only what the game uses is built: SDL2 without its test programs (the game mixes its own
# voices on SDL's audio device), Bullet's linear math, collision and dynamics.
# Delete the cache folder to build the libraries again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/install-deps.sh web

jobs=$(nproc 2>/dev/null || echo 2)
cache="${RAPPEL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rappel-web}"
prefix="$cache/prefix"
# Bump when the way the libraries are built changes, so every machine builds them again.
recipe=1
# sed reads to the end: `head` would close the pipe early and fail emcc (pipefail).
stamp_text="recipe $recipe, $(emcc --version | sed -n 1p)"

log() { echo "build-web: $*"; }

# Runs a step with its output in a log file, shown only when the step fails.
quiet() {
  local name=$1
  shift
  if ! "$@" >"$cache/logs/$name.log" 2>&1; then
    tail -n 60 "$cache/logs/$name.log" >&2
    echo "build-web: $name failed; the whole log is $cache/logs/$name.log" >&2
    return 1
  fi
}

# --- Debian's source packages --------------------------------------------------------------
# A private apt set-up that reads deb-src entries made from the system's own deb entries,
# so the machine's apt configuration is left as it is and no root is needed.
apt_options=()
fetch_sources() {
  local apt="$cache/apt"
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  : >"$apt/sources.list"
  shopt -s nullglob
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt/sources.list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt/sources.list.d/$(basename "$sources")"
  done
  shopt -u nullglob
  apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
  # Some repositories may carry no sources (third-party ones); Debian's do.
  quiet apt-update apt-get "${apt_options[@]}" update || log "some source indexes could not be read; going on"

  rm -rf "$cache/src"
  mkdir -p "$cache/src"
  (cd "$cache/src" && quiet apt-source apt-get "${apt_options[@]}" source --download-only libsdl2 bullet)
}

# The unpacked source tree of a source package, e.g. source_dir libsdl2 -> .../libsdl2-2.26.5+dfsg
source_dir() {
  local dsc
  dsc=$(ls "$cache/src/$1"_*.dsc | sed -n 1p)
  local version
  version=$(sed -n 's/^Version: //p' "$dsc")
  version=${version#*:}
  echo "$cache/src/$1-${version%-*}"
}

source_version() { sed -n 's/^Version: //p' "$(ls "$cache/src/$1"_*.dsc | sed -n 1p)"; }

# --- The libraries -------------------------------------------------------------------------
configure() {
  local name=$1 source=$2
  shift 2
  emcmake cmake -S "$source" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
}

build_sdl2() {
  # Its configure step runs hundreds of compiler checks, one at a time: the longest part of
  # the libraries' build, so Bullet builds beside it.
  quiet sdl2-configure configure sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF -DSDL_DISKAUDIO=OFF -DSDL_HIDAPI=OFF || return 1
  quiet sdl2-build cmake --build "$cache/build/sdl2" -j "$jobs" --target install || return 1
}

build_bullet() {
  local source
  source=$(source_dir bullet)
  quiet bullet-configure configure bullet "$source" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON || return 1
  quiet bullet-build cmake --build "$cache/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics || return 1
  # Bullet's own install step would build every module; the three libraries and the headers
  # they need are installed by hand.
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  cp "$cache/build/bullet/src/LinearMath/libLinearMath.a" "$cache/build/bullet/src/BulletCollision/libBulletCollision.a" \
    "$cache/build/bullet/src/BulletDynamics/libBulletDynamics.a" "$prefix/lib/" || return 1
  (cd "$source/src" && cp --parents ./*.h "$prefix/include/bullet/" &&
    find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;) || return 1
}

build_libraries() {
  rm -rf "$cache/build" "$prefix" "$cache/logs"
  mkdir -p "$cache/build" "$cache/logs" "$prefix"
  log "fetching Debian's sources of SDL2 and Bullet"
  fetch_sources
  for package in libsdl2 bullet; do
    (cd "$cache/src" && quiet "unpack-$package" dpkg-source -x "$(ls "${package}"_*.dsc | sed -n 1p)")
  done
  log "building SDL2, and beside it Bullet (logs in $cache/logs)"
  build_bullet &
  local bullet=$!
  local failed=0
  # Background jobs do not stop the script on a failure by themselves.
  build_sdl2 || failed=1
  wait "$bullet" || failed=1
  for lib in SDL2 BulletDynamics BulletCollision LinearMath; do
    [ -f "$prefix/lib/lib$lib.a" ] || failed=1
  done
  if [ "$failed" != 0 ]; then
    echo "build-web: the browser's libraries could not be built (logs in $cache/logs)" >&2
    exit 1
  fi
  # Written last: a stamp means every library is there.
  {
    echo "$stamp_text"
    for package in libsdl2 bullet; do echo "$package $(source_version "$package")"; done
  } >"$prefix/rappel-web.stamp"
}

# Several builds may share the cache (checkouts side by side, a CI run beside a developer):
# one builds the libraries while the others wait, then finds them built.
mkdir -p "$(dirname "$cache")"
exec 9>"$cache.lock"
flock 9
if [ "$(head -n 1 "$prefix/rappel-web.stamp" 2>/dev/null)" != "$stamp_text" ]; then
  start=$(date +%s)
  build_libraries
  log "libraries built in $(($(date +%s) - start)) s into $prefix"
fi
flock -u 9

# --- The game -------------------------------------------------------------------------------
# The page's JavaScript minifier (terser, pinned in scripts/web-tools/package-lock.json).
if ! (cd scripts/web-tools && npm ls --depth=0 >/dev/null 2>&1); then
  (cd scripts/web-tools && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --preset web -DRAPPEL_WEB_DEPS="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
log "page in $root/build/web: serve it with scripts/serve-web.sh"
