#!/usr/bin/env bash
# Recall and precision of the scanner's standard mode per language on the hand-labelled sets of
# real material (letters, judgments, spreadsheets, notes and questions in English, Hindi,
# German, French, Spanish, Polish and Turkish): real_material.txt, written beside the rules for
# spreadsheets, cues, case numbers, labels and OCR, and held_out.txt, kept out of their
# development.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${BUILD:-build}/bin"
if [ ! -x "$BIN/privacy_corpus" ]; then
  echo "privacy_corpus is not built in $BIN; run make build first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for set in real_material held_out; do
  python3 bench/privacy-labelled/to_jsonl.py "bench/privacy-labelled/$set.txt" > "$work/$set.jsonl"
  echo "labelled set $set (docs: labelled values of the language)"
  "$BIN/privacy_corpus" evaluate "$work/$set.jsonl" | tail -n +3
done
