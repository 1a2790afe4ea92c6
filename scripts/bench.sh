#!/usr/bin/env bash
# Runs every benchmark; each prints its own ratios against a baseline measured in the same run.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
for b in build/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
for s in bench/*.sh; do
  [ -f "$s" ] || continue
  echo "== $s"
  bash "$s" || status=1
done
exit $status
