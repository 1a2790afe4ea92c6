#!/usr/bin/env bash
# The engine's memory for one large plain-text document and one large scan of dense personal
# data, against the size of the text (see bench/engine-memory/measure.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
if [ ! -x "$BIN/tessaline-engine" ]; then
  echo "tessaline-engine is not built in $BIN; run make build first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
node bench/engine-memory/measure.mjs "$BIN/tessaline-engine" "$work"
