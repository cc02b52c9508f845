#!/usr/bin/env bash
# Builds everything and runs the whole test suite (with a replay of every fuzz target's seeds),
# then the store and sync tests once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short fuzzing run of every fuzz target. Prints the time of each stage at the
# end, also when one fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# cores, jobs, memory_mb and late_gc.
source scripts/build_jobs.sh
echo "Building with $jobs jobs and testing with $cores ($(nproc) processors seen, $memory_mb MB free)"

stage_names=()
stage_seconds=()
stage_started=0
current_stage=""
finish_stage() {
  if [ -n "$current_stage" ]; then
    stage_names+=("$current_stage")
    stage_seconds+=($((SECONDS - stage_started)))
  fi
  current_stage=""
}
stage() {
  finish_stage
  current_stage="$1"
  stage_started=$SECONDS
  echo "== $1"
}
report() {
  local status=$?
  [ -n "$current_stage" ] && [ $status -ne 0 ] && current_stage="$current_stage (failed)"
  finish_stage
  echo
  echo "Stage times:"
  for i in "${!stage_names[@]}"; do
    printf '  %-40s %3dm%02ds\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
  done
  printf '  %-40s %3dm%02ds\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
}
trap report EXIT

stage "setup"
bash scripts/setup.sh
bash scripts/check_coroutine_lambdas.sh
bash scripts/check_include_edges.sh
bash scripts/check_work_threads.sh
bash scripts/count_colour_literals.sh --check
python3 scripts/check_code_figures.py

# CI's debug build keeps no debug information, which nothing in the run reads (the sanitizer
# build, whose reports name the lines, keeps its line tables): quicker to compile and link.
ci_options=()
if [ "${CI:-}" = true ]; then
  ci_options+=(-DBRENVALDA_DEBUG_INFO=none -DBRENVALDA_GCC_HEAP_MB=$((late_gc * 1024)))
fi
stage "debug build"
cmake --preset debug "${ci_options[@]}" >/dev/null
cmake --build --preset debug -j "$jobs"
stage "debug tests"
ctest --preset debug -j "$cores" --timeout 600
# The Debian package made from that build: its files and control fields.
stage "package"
bash scripts/check_package.sh build/debug

# Optimised code meets undefined behaviour differently (a coroutine's freed lambda, a read past
# an end): the release build's tests pass too. It doubles the build, so it runs when asked:
# BRENVALDA_TEST_RELEASE=1 scripts/test.sh
if [ "${BRENVALDA_TEST_RELEASE:-}" = 1 ]; then
  stage "release build"
  cmake --preset release -DBRENVALDA_BENCH=OFF >/dev/null
  cmake --build --preset release -j "$jobs"
  stage "release tests"
  ctest --preset release -j "$cores" --timeout 600
fi

# The fuzz build (clang) compiles the core under AddressSanitizer and UndefinedBehaviorSanitizer
# anyway, so the core's store and sync tests (a program of their own) are built and run under
# the sanitizers there: the core is compiled under them once, not twice. The server's and the
# program's own store and sync tests need the server or the whole application built under them
# (gcc): cmake --preset asan && cmake --build --preset asan --target devserver_tests_store_sync
# ops_tests_store_sync; the whole suite: cmake --build --preset asan, then ctest --preset asan.
#
# Then every fuzz target fuzzes under libFuzzer from its seeds for a few seconds each (the debug
# tests only replay the seeds), as many at once as there are cores; a crash, a leak, a sanitizer
# report or an input slower than the limit fails the stage, and the inputs that did are printed
# below (base64) as well as kept in the build folder. Longer runs:
# cmake --preset fuzz -DBRENVALDA_FUZZ_SECONDS=300 && cmake --build --preset fuzz && ctest --preset fuzz
fuzz_seconds=${BRENVALDA_FUZZ_SECONDS:-8}
# A few seconds of fuzzing are not worth the optimiser's compile time; a minute or more is.
fuzz_optimise=OFF
if [ "$fuzz_seconds" -ge 60 ]; then fuzz_optimise=ON; fi
stage "sanitizer and fuzz build"
cmake --preset fuzz -DBRENVALDA_FUZZ_SECONDS="$fuzz_seconds" -DBRENVALDA_FUZZ_OPTIMISE="$fuzz_optimise" >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz core_tests_store_sync
stage "sanitizer tests"
ctest --test-dir build/fuzz -j "$jobs" --timeout 600 --output-on-failure -L store_sync -R "^core_tests[.]"
stage "fuzz runs"
failed_inputs() {
  find build/fuzz -type f -regextype posix-extended -regex '.*_fuzz-(crash|leak|timeout|oom|slow-unit)-[0-9a-f]+' "$@"
}
failed_inputs -delete
if ! ctest --preset fuzz -j "$cores" --timeout 300; then
  while IFS= read -r -d '' input; do
    echo "== $input"
    base64 -w 0 "$input"
    echo
  done < <(failed_inputs -print0)
  exit 1
fi
finish_stage
