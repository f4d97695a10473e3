#!/usr/bin/env bash
# Builds everything and runs every test: ./test.sh [--sanitize]
# --sanitize builds and runs the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/ensure-packages.sh"

build="$here/build/test"
flags=(-DCMAKE_BUILD_TYPE=Debug)
if [ "${1:-}" = "--sanitize" ]; then
  build="$here/build/sanitize"
  flags+=(-DTOVE_SANITIZE=ON)
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

cmake -S "$here" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
