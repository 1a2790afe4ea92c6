#!/usr/bin/env bash
# The quick loop: the C++ unit tests of the plain build (no sanitizers, no package built) and the
# interface and package unit tests. No journeys; `make test` runs everything.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
status=0
# The vault's tests open the real Secret Service.
dbus-run-session -- bash -c 'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' _ \
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 -E '^packages' || status=1
npx vitest run || status=1
exit $status
