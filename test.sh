#!/usr/bin/env bash
# Builds everything and runs every test:
#   ./test.sh [--sanitize] [--werror] [--shuffle] [--build-dir DIR]
# --sanitize   builds and runs the tests with AddressSanitizer and
#              UndefinedBehaviorSanitizer; any report fails the run.
# --werror     makes every compiler warning an error.
# --shuffle    then runs each test binary once more, its tests shuffled and
#              repeated three times, so a test that leans on another's
#              leftovers fails.
# --build-dir  builds in DIR (default build/test, build/sanitize with
#              --sanitize; with CXX set, the compiler's name is added, e.g.
#              CXX=clang++ ./test.sh builds in build/test-clang++).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/ensure-packages.sh"

kind="test"
build=
shuffle=0
werror=OFF
flags=(-DCMAKE_BUILD_TYPE=Debug)
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize)
      kind=sanitize
      flags+=(-DTOVE_SANITIZE=ON)
      export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
      ;;
    --werror) werror=ON ;;
    --shuffle) shuffle=1 ;;
    --build-dir)
      build=${2:?--build-dir needs a directory}
      shift
      ;;
    *)
      echo "usage: $0 [--sanitize] [--werror] [--shuffle] [--build-dir DIR]" >&2
      exit 2
      ;;
  esac
  shift
done
if [ -z "$build" ]; then
  build="$here/build/$kind${CXX:+-${CXX##*/}}"
fi

cmake -S "$here" -B "$build" -G Ninja "${flags[@]}" -DTOVE_WERROR="$werror" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

if [ "$shuffle" -eq 1 ]; then
  for binary in "$build"/*_tests; do
    echo "Shuffled and repeated: ${binary##*/}"
    (cd "$build" && "$binary" --gtest_shuffle --gtest_repeat=3 --gtest_brief=1)
  done
fi
