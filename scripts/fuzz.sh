#!/usr/bin/env bash
# Builds the libFuzzer harnesses in build-fuzz/ (clang; every target compiled
# with the address and undefined-behaviour sanitizers and the fuzzer's
# coverage) and runs each from its seed corpus in tests/fuzz/corpus/ for a
# bounded time. New inputs go to a scratch corpus, never into the tree.
#
#   scripts/fuzz.sh [SECONDS]      each harness runs SECONDS (default 20)
#   FUZZ_TARGETS="fuzz_gateway_sim" scripts/fuzz.sh 3600   one harness, an hour
#
# A finding stops the harness with a report and leaves crash-* (the input)
# in build-fuzz/findings/; the script then ends with a failure status.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
targets=${FUZZ_TARGETS:-"fuzz_gateway_sim fuzz_gateway_adversary fuzz_romprog fuzz_rack fuzz_trace_reader"}
jobs=$(nproc 2>/dev/null || echo 2)
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"

# The code generators of the build run instrumented too; leaks at their exit
# are not this build's concern.
export ASAN_OPTIONS=detect_leaks=0
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQDA_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$jobs" --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p build-fuzz/findings
status=0
for target in $targets; do
  seeds=tests/fuzz/corpus/${target#fuzz_}
  work=$(mktemp -d)
  echo "== $target: ${seconds}s from $seeds"
  # romprog's own memory lives until it exits; the leak check, which its
  # scripted driver and streams set off after most inputs, would scan the
  # whole heap each time and slow the run about sevenfold.
  extra=()
  [ "$target" = fuzz_romprog ] && extra+=(-detect_leaks=0)
  # What the simulated module prints on standard error (displayState, the
  # trace) is dropped; libFuzzer's and the harness's reports are kept.
  [ "$target" = fuzz_gateway_sim ] && extra+=(-close_fd_mask=2)
  if ! build-fuzz/tests/fuzz/$target -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
       -max_len=1024 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ "${extra[@]}" \
       "$work" "$seeds" 2>"build-fuzz/$target.log"; then
    status=1
    echo "FINDING in $target (input in build-fuzz/findings/):"
    grep -E "FINDING|ERROR|runtime error|SUMMARY" "build-fuzz/$target.log" | head -20
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^gateway calls" \
    "build-fuzz/$target.log" || true
  rm -rf "$work"
done
exit $status
