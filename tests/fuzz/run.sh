#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them side by side, one core each, from their seed corpora:
#
#   tests/fuzz/run.sh [SECONDS_PER_TARGET [MAX_EXECUTIONS]]   (default 30, no cap)
#
# Each target stops after SECONDS or MAX_EXECUTIONS, whichever comes first; a
# long run (tests/fuzz/run.sh 3600 10000000) keeps the same 2 GB memory limit.
# A crash, a hang, a leak, running out of memory or a sanitizer report fails
# the run; its input is kept in build/fuzz/findings/ to be turned into a seed
# once it is fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-30}
max_runs=${2:--1}
"$here/tools/ensure-packages.sh"

build="$here/build/fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTOVE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets >/dev/null
mapfile -t targets <"$build/tests/fuzz/fuzz_targets.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"

# One target's run; its log and its exit status stay in $work.
fuzz() {
  local t=$1 started=$SECONDS status=0
  mkdir -p "$work/$t"
  (cd "$work" && "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -runs="$max_runs" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t-" \
    "$work/$t" "$here/tests/fuzz/corpus/$t") >"$work/$t.log" 2>&1 || status=$?
  echo "$status $((SECONDS - started))" >"$work/$t.status"
}

for t in "${targets[@]}"; do fuzz "$t" & done
wait

final_stat() { sed -n "s/^stat::$1: *//p" "$work/$2.log"; }
failed=0
for t in "${targets[@]}"; do
  read -r status took <"$work/$t.status"
  if [ "$status" -eq 0 ]; then
    echo "ok   $t: $(final_stat number_of_executed_units "$t") executions in $took s," \
      "peak RSS $(final_stat peak_rss_mb "$t") MB, no finding"
  else
    echo "FAIL $t (after $took s)"
    grep -v '^#[0-9]' "$work/$t.log" | tail -40
    mkdir -p "$findings"
    cp "$work/$t-"* "$findings/" 2>/dev/null || true
    failed=1
  fi
done
exit $failed
