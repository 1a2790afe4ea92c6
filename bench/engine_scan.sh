#!/usr/bin/env bash
# The engine's privacy scan: throughput of "fast" and "standard" on a 10 MB generated corpus (one
# core), side by side with the npm peers redact-pii and @openredaction/openredaction on the same
# corpus, with recall and precision per shared category.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
if [ ! -x "$BIN/privacy_corpus" ]; then
  echo "privacy_corpus is not built in $BIN; run make build first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$BIN/privacy_corpus" generate --bytes "${SCAN_BENCH_BYTES:-10485760}" --seed 11 > "$work/corpus.jsonl"
"$BIN/privacy_corpus" bench "$work/corpus.jsonl" --json "$work/engine.json"
# The peers live in their own package so they never enter the product's dependencies.
npm ci --prefix bench/privacy-peers --no-audit --no-fund --ignore-scripts --loglevel=error > /dev/null
node bench/privacy-peers/compare.mjs "$work/corpus.jsonl" "$work/engine.json"
