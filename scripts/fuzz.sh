#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for FUZZ_SECONDS
# (default 600) or FUZZ_RUNS executions, whichever ends first, then prints one line of figures a
# target. FUZZ_TARGETS picks targets by name (default: all). Each run starts from the seeds in
# fuzz/corpus/<target>/ and the regression inputs in fuzz/regressions/<target>/; what it adds
# stays in build-fuzz/corpus/ and never touches the tree. FUZZ_BUILD=0 runs what is built as it is. A crash, a leak, or an input that runs
# longer than one second fails the run and leaves its input in build-fuzz/artifacts/<target>/.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_FUZZ=${BUILD_FUZZ:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-600}
FUZZ_RUNS=${FUZZ_RUNS:-10000000}
FUZZ_MAX_LEN=${FUZZ_MAX_LEN:-65536}
FUZZ_RSS_MB=${FUZZ_RSS_MB:-2048}
JOBS=${JOBS:-$(nproc)}

if [ "${FUZZ_BUILD:-1}" != 0 ]; then
  # Fuzz is a build type of its own: the fuzz options (-O1, line tables) alone set the flags.
  CC=${CC_FUZZ:-clang-14} CXX=${CXX_FUZZ:-clang++-14} \
    cmake -S . -B "$BUILD_FUZZ" -DCMAKE_BUILD_TYPE=Fuzz -DTESSALINE_FUZZ=ON \
    -DTESSALINE_WERROR=OFF -DTESSALINE_SKIP=bench >/dev/null || exit 1
  # The build runs two generator tools made with the same sanitizers; their leaks are not ours
  # to judge here.
  ASAN_OPTIONS=detect_leaks=0 cmake --build "$BUILD_FUZZ" --target fuzzers -j "$JOBS" || exit 1
fi

targets=${FUZZ_TARGETS:-$(cd fuzz/corpus && ls)}
status=0
summary=()
for t in $targets; do
  bin="$BUILD_FUZZ/bin/fuzz_$t"
  [ -x "$bin" ] || { echo "no fuzz target $t"; status=1; continue; }
  work="$BUILD_FUZZ/corpus/$t"
  artifacts="$BUILD_FUZZ/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  seeds=(fuzz/corpus/"$t")
  [ -d fuzz/regressions/"$t" ] && seeds+=(fuzz/regressions/"$t")
  log="$BUILD_FUZZ/fuzz-$t.log"
  started="$BUILD_FUZZ/fuzz-$t.started"
  touch "$started"  # findings are the artifacts newer than this
  echo "== fuzz_$t (${FUZZ_SECONDS}s)"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" -max_total_time="$FUZZ_SECONDS" -runs="$FUZZ_RUNS" -max_len="$FUZZ_MAX_LEN" \
    -timeout=1 -rss_limit_mb="$FUZZ_RSS_MB" -malloc_limit_mb="$FUZZ_RSS_MB" \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(find "$artifacts" -type f -newer "$started" | wc -l)
  verdict=ok
  if [ $rc -ne 0 ]; then
    verdict="FAILED (exit $rc, see $log)"
    status=1
  fi
  line=$(printf '%-22s %10s execs %7s exec/s  cov %6s  peak %5s MB  findings %3s  %s' \
    "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${rss:-?}" "$found" "$verdict")
  echo "$line"
  summary+=("$line")
done
echo "== fuzz summary (${FUZZ_SECONDS}s or ${FUZZ_RUNS} runs a target, max_len ${FUZZ_MAX_LEN})"
printf '%s\n' "${summary[@]}"
exit $status
