#!/usr/bin/env bash
# Runs the fuzz targets of a build configured with -DRX_FUZZ=ON, each from its kept corpus
# (tests/fuzz/corpus/<target>/, never written to) and its dictionary, and prints what each run
# did: executions, time, coverage, and the inputs that broke the target.
#
#   tests/fuzz/run.sh [--build DIR] [--time SECONDS | --runs EXECUTIONS] [--workers N]
#                     [--jobs N] [--report] [target...]
#
# --time bounds each target's run in seconds (default 5: the smoke run of CI); --runs in
# executions instead, per worker. --workers N fuzzes a target in N processes that share its new
# inputs (the executions reported are theirs together); --jobs N runs N targets side by side.
# Keep jobs times workers within the cores to spare. New inputs, logs and the inputs that broke a
# target go under DIR/fuzz-runs/<target>/; the script fails when any target broke. --report
# prints what the last runs did, without fuzzing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../../build-fuzz
limit=(-max_total_time=5)
workers=0
jobs=1
report_only=0
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --report) report_only=1; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
build=$(cd "$build" && pwd)
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$here"/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

fuzz_one() {
  local target=$1 work=$build/fuzz-runs/$1
  local program=$build/bin/fuzz_$target
  [ -x "$program" ] || { echo "$target: $program is not built (cmake --build $build --target rx_fuzz_targets)"; return 1; }
  rm -rf "$work/found" "$work"/fuzz-*.log
  mkdir -p "$work/new" "$work/found"
  local options=(-print_final_stats=1 -max_len=8192 -timeout=10 -rss_limit_mb=3072
                 -artifact_prefix="$work/found/" "${limit[@]}")
  [ -f "$here/dict/$target.dict" ] && options+=(-dict="$here/dict/$target.dict")
  # Each worker logs to fuzz-<n>.log in the directory it starts in.
  [ "$workers" -gt 0 ] && options+=(-jobs="$workers" -workers="$workers")
  local start=$SECONDS status=0
  # New inputs go to the first directory, the working one; the kept corpus is only read.
  (cd "$work" && "$program" "${options[@]}" "$work/new" "$here/corpus/$target") >"$work/log" 2>&1 || status=$?
  echo "$((SECONDS - start))" >"$work/seconds"
  echo "$status" >"$work/status"
}

if [ "$report_only" -eq 0 ]; then
  pids=()
  for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    fuzz_one "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
fi

failed=0
printf '%-16s %12s %8s %8s %8s %8s  %s\n' target executions seconds cov ft corpus broken
for target in "${targets[@]}"; do
  work=$build/fuzz-runs/$target
  log=$work/log
  [ -f "$log" ] || { printf '%-16s not run\n' "$target"; failed=1; continue; }
  logs=("$log")
  compgen -G "$work/fuzz-*.log" >/dev/null && logs=("$work"/fuzz-*.log)
  # Executions add up over the workers; coverage is the best any worker reached.
  executions=0 cov=0 ft=0 corpus=0
  for one in "${logs[@]}"; do
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$one" | tail -1 | grep -o '[0-9]*$' || true)
    [ -n "$n" ] || n=$(grep -o '^#[0-9]*' "$one" | tail -1 | tr -d '#' || true)
    executions=$((executions + ${n:-0}))
    for field in cov ft corp; do
      v=$(grep -o "$field: [0-9]*" "$one" | tail -1 | grep -o '[0-9]*$' || true)
      case $field in
        cov) [ "${v:-0}" -gt "$cov" ] && cov=$v ;;
        ft) [ "${v:-0}" -gt "$ft" ] && ft=$v ;;
        corp) [ "${v:-0}" -gt "$corpus" ] && corpus=$v ;;
      esac
    done
  done
  broken=$(find "$work/found" -type f | wc -l)
  status=$(cat "$work/status")
  printf '%-16s %12s %8s %8s %8s %8s  %s\n' "$target" "$executions" "$(cat "$work/seconds")" \
    "$cov" "$ft" "$corpus" "$broken"
  if [ "$status" -ne 0 ] || [ "$broken" -ne 0 ]; then
    failed=1
    echo "  $target failed (exit $status); log: $log; inputs: $work/found/" >&2
    grep -h -m5 -E 'ERROR|runtime error|fuzz target failed|SUMMARY' "${logs[@]}" | sed 's/^/    /' >&2 || true
  fi
done
exit $failed
