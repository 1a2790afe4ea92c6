#!/usr/bin/env bash
# The chat screen with a 200-turn conversation of long answers: time to the transcript's first
# paint and the cost of each keystroke in the input box, against a two-turn conversation in the
# same run, in Chromium on the real host.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
for program in tessaline tessaline-engine tessaline-standin; do
  if [ ! -x "$BIN/$program" ]; then
    echo "$program is not built in $BIN; run make build first" >&2
    exit 1
  fi
done
# The built interface talks to the stand-in on port 8080, which journeys also use: take turns.
TESSALINE_E2E_BIN_DIR="$PWD/$BIN" flock /tmp/tessaline-e2e.lock dbus-run-session -- bash -c \
  'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' _ \
  npx vitest run --config bench/chat-screen/vitest.config.ts --reporter=dot
cat "${TESSALINE_TEST_ARTIFACTS:-test-artifacts}/chat-screen-bench.txt"
