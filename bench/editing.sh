#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window's editing: a drop of 500 desktop entries against the start of a list of those
# 500 (fresh processes, hyperfine rounds), and the save button with 1,000 rows against
# WriteItemFile of the same records (alternating rounds in one process).
# Usage: bench/editing.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
limit=1.5

source bench/lib.sh
build_for_bench "$build" bench_editing bench_reaper
editing=$PWD/$build/bench/bench_editing
reaper=$PWD/$build/bench/bench_reaper

# On the disk that holds the project, as a person's configuration is, rather than in memory.
work=$(mktemp -d "$PWD/$build/editing-XXXXXX")
trap 'rm -rf "$work"' EXIT
private_home "$work"
export LANG=C.UTF-8

"$editing" entries "$work/dropped" 500 >"$work/listed.xql"
"$editing" entries "$work/thousand" 1000 >/dev/null
printf '<?xml version="1.0" encoding="UTF-8"?>\n<apps>\n</apps>\n' >"$work/empty.xql"

echo "Measuring a drop of 500 entries against the start of a list of those 500 (hyperfine)..."
hyperfine_rounds "$reaper" "$work/times" \
    "cp $work/listed.xql $XDG_CONFIG_HOME/lunavel.xql" "start of 500" "$editing start" \
    "cp $work/empty.xql $XDG_CONFIG_HOME/lunavel.xql" "drop of 500" "$editing drop $work/dropped"

status=0
python3 - "$work/times" "$limit" <<'PY' || status=1
import statistics, sys
sys.path.insert(0, "bench")
import rounds

measured, limit = rounds.load(sys.argv[1]), float(sys.argv[2])
start = rounds.median_time(measured, "start of 500")
drop = rounds.median_time(measured, "drop of 500")
ratio = statistics.median(rounds.ratios(measured, "drop of 500", "start of 500"))
verdict = "pass" if ratio <= limit else "FAIL"
print(f"drop  start of 500 {start * 1000:7.1f} ms   start + drop of 500 {drop * 1000:7.1f} ms   "
      f"{ratio:.2f}x (target <= {limit}x): {verdict}")
sys.exit(0 if ratio <= limit else 1)
PY
echo "Measuring the save button with 1,000 rows against WriteItemFile (one process)..."
"$editing" save "$work/thousand" || status=1
exit $status
