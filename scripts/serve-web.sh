#!/usr/bin/env bash
# Serves the browser build (build/web/, made by scripts/build-web.sh) on this machine:
#   scripts/serve-web.sh [PORT] [ADDRESS]     default 8080 on 127.0.0.1
# then open http://127.0.0.1:8080/ . To try it on a phone on the same network, pass the
# machine's address (or 0.0.0.0) and open that address on the phone.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
address=${2:-127.0.0.1}
if [ ! -f build/web/index.html ]; then
  echo "serve-web: build/web/index.html is missing; run scripts/build-web.sh first" >&2
  exit 1
fi
echo "serve-web: http://$address:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind "$address" --directory build/web
