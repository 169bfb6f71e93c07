#!/usr/bin/env bash
# Copyright the RX4160A project contributors; licensed under the MIT licence.
# Counts the instructions of each in-process work under callgrind: only the timed runs are
# collected (rx_probe toggles collection around them), so the figure is the work's own cost and
# stays the same on a busy machine. Prints one line per work:
#     <work> <instructions per run> <instructions per item>
# usage: bench/callgrind.sh <build dir> [work name pattern (grep -E)] [runs]
set -euo pipefail

build=${1:?usage: callgrind.sh <build dir> [pattern] [runs]}
pattern=${2:-.}
runs_wanted=${3:-}
probe="$build/bin/rx_probe"
[ -x "$probe" ] || { echo "callgrind.sh: $probe not built (configure with -DRX_BUILD_BENCH=ON)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$probe" --list | grep -E -- "$pattern" | while read -r work items; do
    # Enough runs for a stable mean without minutes per work: the long lists take fewer.
    runs=${runs_wanted:-$(( items >= 5000 ? 3 : 20 ))}
    file="$out/$(echo "$work" | tr '/' '_').out"
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
        "$probe" "$work" "$runs" >/dev/null 2>"$out/log" || {
        echo "callgrind.sh: $work failed:" >&2; tail -5 "$out/log" >&2; continue; }
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$file")
    awk -v w="$work" -v t="$total" -v r="$runs" -v n="$items" \
        'BEGIN { printf "%s %.0f %.1f\n", w, t / r, t / r / n }'
done
