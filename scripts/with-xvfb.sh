#!/bin/sh
# Runs a command under its own Xvfb display (software GL via Mesa), so rendering tests need
# no desktop. Picks a free display number; the server ends with the command.
set -eu
if [ -n "${DISPLAY:-}" ] && [ "${RAPPEL_USE_DISPLAY:-0}" = 1 ]; then exec "$@"; fi
export LIBGL_ALWAYS_SOFTWARE=1
# A bare Xvfb has no session bus. Without one, libdbus (reached through SDL as the window
# opens) forks to autolaunch a bus while the game's loading thread runs; under the sanitizers
# that child deadlocks in the allocator. Saying there is no bus skips the fork.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$@"
