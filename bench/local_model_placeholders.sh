#!/usr/bin/env bash
# How placeholders survive a real model: fifty questions scanned by the engine, answered by the
# local model server (llama.cpp with a small instruct model, set up by
# scripts/local-model-server.sh) and restored by the engine, counting per placeholder sent
# whether it came back exactly, came back altered and was restored, came back altered and was
# left as written, or was lost.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
if [ ! -x "$BIN/tessaline-engine" ]; then
  echo "tessaline-engine is not built in $BIN; run make build first" >&2
  exit 1
fi
scripts/local-model-server.sh setup
TESSALINE_E2E_BIN_DIR="$PWD/$BIN" npx vitest run --config bench/local-model/vitest.config.ts --reporter=dot
cat "${TESSALINE_TEST_ARTIFACTS:-test-artifacts}/local-model-placeholders-bench.txt"
