#!/usr/bin/env bash
# Starts the stand-ins of the outside services and the app; stops the stand-ins when the app ends.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to open the Tessaline window on." >&2
  echo "Start it under a virtual display instead:  xvfb-run -a make run" >&2
  exit 1
fi
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
# shellcheck source=/dev/null
source scripts/local-model-upstream.sh
if [ -x scripts/standins.sh ]; then
  # shellcheck source=/dev/null
  source scripts/standins.sh
fi
exec_app=build/bin/tessaline
"$exec_app" "$@"
