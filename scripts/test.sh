#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
jobs=$(nproc)
# CI keeps only line tables as debug information: enough for backtraces, much quicker to build.
ci_options=()
[ "${CI:-}" = true ] && ci_options+=(-DBRENVALDA_DEBUG_INFO=lines)
cmake --preset debug "${ci_options[@]}" >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs" --timeout 600
