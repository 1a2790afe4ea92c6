#!/usr/bin/env bash
# Writes the GResource manifest listing every file of the built interface.
set -euo pipefail
dist=$1; out=$2
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gresources><gresource prefix="/ai/tessaline/app">'
  (cd "$dist" && find . -type f | sed 's|^\./||' | sort) | while read -r f; do
    echo "  <file>$f</file>"
  done
  echo '</gresource></gresources>'
} >"$out"
