#!/usr/bin/env bash
# Runs every suite and ends with one line "N passed, N failed" summed over all of them.
# Exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
ART=$ROOT/test-artifacts
mkdir -p "$ART"
PASSED=0
FAILED=0

count() { # count NAME PASSED FAILED
  echo "== $1: $2 passed, $3 failed"
  PASSED=$((PASSED + $2)); FAILED=$((FAILED + $3))
}

check() { # check NAME COMMAND...: one pass or one failure
  local name=$1; shift
  if "$@" >"$ART/$name.log" 2>&1; then count "$name" 1 0; else cat "$ART/$name.log" | tail -40; count "$name" 0 1; fi
}

vitest_counts() { # vitest_counts NAME JSONFILE; a file that failed outside its tests (a failed
  # beforeAll leaves them all skipped) counts as one failure
  if [ -f "$2" ]; then
    read -r p f < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests + (r.numTotalTestSuites>0 && r.numTotalTests===0 && !r.success ? 1 : 0) + (r.testResults||[]).filter(t=>t.status==="failed" && !(t.assertionResults||[]).some(a=>a.status==="failed")).length)' "$2")
    count "$1" "$p" "$f"
  else
    count "$1" 0 1
  fi
}

# Static checks: formatting, lint, types.
check clang-format bash -c "git ls-files -co --exclude-standard '*.cpp' '*.hpp' '*.h' | grep -v '^third_party/' | xargs -r clang-format --dry-run --Werror"
check eslint npx eslint --max-warnings 0 .
check tsc npx tsc --noEmit -p tsconfig.json

# The real Secret Service for every suite that opens the vault.
export TESSALINE_TEST_ARTIFACTS=$ART
run_in_session() {
  dbus-run-session -- bash -c 'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"' _ "$@"
}

# C++ suites under AddressSanitizer and UndefinedBehaviorSanitizer.
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
CTEST_LOG=$ART/ctest.log
(cd build-asan && run_in_session ctest --output-on-failure -j 2 --timeout 600) >"$CTEST_LOG" 2>&1
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$CTEST_LOG" | tail -1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  [ "$failed" -gt 0 ] && grep -E '^\s+[0-9]+ - ' "$CTEST_LOG" | head -40
  count ctest $((total - failed)) "$failed"
elif grep -q 'No tests were found' "$CTEST_LOG"; then
  count ctest 0 0
else
  tail -40 "$CTEST_LOG"; count ctest 0 1
fi

# Interface and package unit tests.
rm -f "$ART/vitest.json"
npx vitest run --reporter=default --reporter=json --outputFile.json="$ART/vitest.json" >"$ART/vitest.log" 2>&1
grep -E 'FAIL|✗|×' "$ART/vitest.log" | head -40
vitest_counts vitest "$ART/vitest.json"

# Journeys: the real host, engine and stand-ins in Chromium, and the real window under Xvfb.
if [ -f tests/e2e/vitest.config.ts ]; then
  # The real model server some journeys talk to: installed and downloaded once into a cache
  # outside the clone, so a warm run only checks that it is there.
  check local-model-server scripts/local-model-server.sh setup
  rm -f "$ART/e2e.json"
  run_in_session xvfb-run -a -s "-screen 0 1600x1000x24" \
    npx vitest run --config tests/e2e/vitest.config.ts --reporter=default --reporter=json --outputFile.json="$ART/e2e.json" >"$ART/e2e.log" 2>&1
  grep -E 'FAIL|✗|×' "$ART/e2e.log" | head -40
  vitest_counts e2e "$ART/e2e.json"
fi

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
