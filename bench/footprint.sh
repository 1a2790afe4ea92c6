#!/usr/bin/env bash
# Memory footprint of the running product: the proportional set size (PSS) of the host, its web
# view's processes and the engine, at cold start in the real window (with the time to the first
# painted page), then after 100 and 1000 questions and 50 documents through the host's commands.
# Runs under its own Secret Service and, without a display, under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
if [ ! -x "$BIN/tessaline" ] || [ ! -x "$BIN/tessaline-engine" ]; then
  echo "tessaline is not built in $BIN; run make build first" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$@"
fi
export FOOTPRINT_BIN="$BIN"
# A keyring of its own: one left in the real home with another password would ask for it.
keyring_home="$(mktemp -d)"
trap 'rm -rf "$keyring_home"' EXIT
HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/data" dbus-run-session -- bash -c \
  'echo -n bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' \
  _ node bench/footprint/footprint.mjs
