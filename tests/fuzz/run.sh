#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each from its seed corpus for a bounded time:
#
#   tests/fuzz/run.sh [SECONDS_PER_TARGET]   (default 30)
#
# A crash, a hang, a leak or a sanitizer report fails the run; its input is
# kept in build/fuzz/findings/ to be turned into a seed once it is fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
"$here/tools/ensure-packages.sh"

build="$here/build/fuzz"
targets=(key_decoder config_records record_codec screen_record dialog_strings picture_read)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTOVE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  log="$work/$t.log"
  if (cd "$work" && "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t-" \
        "$work/$t" "$here/tests/fuzz/corpus/$t") >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "ok   $t: ${runs:-?} executions in $seconds s, no finding"
  else
    echo "FAIL $t"
    grep -v '^#[0-9]' "$log" | tail -40
    mkdir -p "$findings"
    cp "$work/$t-"* "$findings/" 2>/dev/null || true
    failed=1
  fi
done
exit $failed
