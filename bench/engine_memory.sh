#!/usr/bin/env bash
# The engine's memory, and the host's in serve mode and in its window, for one large plain-text
# document and one large scan of dense personal data, against the size of the text (see
# bench/engine-memory/measure.mjs). The host opens its vault, so it runs with a Secret Service;
# the window runs under Xvfb when there is no display and xvfb-run is at hand.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
if [ ! -x "$BIN/tessaline-engine" ]; then
  echo "tessaline-engine is not built in $BIN; run make build first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1600x1000x24")
fi
# A keyring of the run's own, so no existing login keyring (and its password) is touched.
HOME="$work" XDG_DATA_HOME="$work/data" "${display[@]}" dbus-run-session -- bash -c \
  'echo -n bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' \
  _ node bench/engine-memory/measure.mjs "$BIN/tessaline-engine" "$work" "$BIN/tessaline"
