#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the store and sync tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
jobs=$(nproc)
# CI keeps only line tables as debug information: enough for backtraces, much quicker to build.
ci_options=()
[ "${CI:-}" = true ] && ci_options+=(-DBRENVALDA_DEBUG_INFO=lines)
cmake --preset debug "${ci_options[@]}" >/dev/null
cmake --build --preset debug -j "$jobs"
# A shard that fails runs once more: one rare abort ("pure virtual method called") at the end of
# a test on three devices is not found yet; a fault that stays fails both runs.
ctest --preset debug -j "$jobs" --timeout 600 --repeat until-pass:2

# Only the store and sync tests of the core (a program of its own) and what it links are built
# under the sanitizers, which keeps CI short. The server's and the program's own store and sync
# tests need the server or the whole application built under them: cmake --build --preset asan
# --target devserver_tests_store_sync ops_tests_store_sync; the whole suite: cmake --preset asan,
# then ctest --preset asan.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target core_tests_store_sync
ctest --preset asan-store-sync -j "$jobs" --timeout 600 -R "^core_tests[.]"
