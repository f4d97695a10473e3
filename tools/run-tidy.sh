#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over the production sources:
#   tools/run-tidy.sh BUILD_DIR   (a configured build with compile_commands.json)
# The tests are left out: the gtest macros make every TEST body look nested.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/run-tidy.sh BUILD_DIR}
mapfile -t sources < <(git ls-files '*.cpp' | grep -E '^(platform|toolkit|config|launcher|app)/' |
  grep -v '_test\.cpp$')
run-clang-tidy-14 -quiet -p "$build" -j "$(nproc)" "${sources[@]}"
