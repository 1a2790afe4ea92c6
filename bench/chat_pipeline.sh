#!/usr/bin/env bash
# What this computer adds to a managed answer (gathering, scanning, restoring, filing) as a
# workspace fills with 10, 100, 1,000 and 5,000 filed documents (CHAT_BENCH_DOCUMENTS, a comma
# list, to choose), with a 20-turn conversation, against the engine's bare scan of the same text
# in the same run. Everything runs on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
for program in tessaline tessaline-engine tessaline-standin; do
  if [ ! -x "$BIN/$program" ]; then
    echo "$program is not built in $BIN; run make build first" >&2
    exit 1
  fi
done
pin=()
if command -v taskset > /dev/null; then pin=(taskset -c 0,1); fi
# The host keeps the vault key in the Secret Service: give it a session of its own, as the tests do.
TESSALINE_E2E_BIN_DIR="$PWD/$BIN" dbus-run-session -- bash -c \
  'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' _ \
  "${pin[@]}" npx vitest run --config bench/chat/vitest.config.ts --reporter=dot
cat "${TESSALINE_TEST_ARTIFACTS:-test-artifacts}/chat-pipeline-bench.txt"
