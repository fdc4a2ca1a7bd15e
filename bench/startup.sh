#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time of lunavel: from process start to the main window painted with its rows, for an
# item file of 0, 20 and 1,000 items (desktop entries and missing paths mixed), side by side in
# hyperfine rounds. lunavel's --quit-after-show ends each run right after that first paint.
# Usage: bench/startup.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
limit=1.15

source bench/lib.sh
build_for_bench "$build" lunavel bench_reaper
lunavel=$root/$build/launcher/lunavel
reaper=$root/$build/bench/bench_reaper

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
private_home "$work"

# A few icon names, so that rows share icons as real lists do.
icons=(utilities-terminal text-editor web-browser accessories-calculator system-file-manager)

# N items: every third one names an application that is gone, the others real desktop entries.
make_items() {
    local n=$1 folder=$work/entries-$1 i
    mkdir -p "$folder"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<apps>'
        for ((i = 1; i <= n; i++)); do
            local path=$folder/bench\ $i.desktop
            if ((i % 3 != 0)); then
                printf '[Desktop Entry]\nType=Application\nName=Bench %d\nExec=true\nIcon=%s\n' \
                    "$i" "${icons[i % ${#icons[@]}]}" >"$path"
            fi
            local masked=False
            ((i % 2)) && masked=True
            echo "  <app appname=\"Bench $i\" path=\"${path// /\\ }\" masked=\"$masked\" />"
        done
        echo '</apps>'
    } >"$work/items-$n.xql"
}

counts=(0 20 1000)
commands=()
for n in "${counts[@]}"; do
    make_items "$n"
    commands+=("cp $work/items-$n.xql $XDG_CONFIG_HOME/lunavel.xql" "N=$n"
        "$lunavel --quit-after-show")
done

echo "Measuring lunavel's start (hyperfine, offscreen platform)..."
# English, so that the start also puts the English texts on the window.
LANG=en_GB.UTF-8 hyperfine_rounds "$reaper" "$work/times" "${commands[@]}"

python3 - "$work/times" "$limit" <<'PY'
import statistics, sys
sys.path.insert(0, "bench")
import rounds

measured, limit = rounds.load(sys.argv[1]), float(sys.argv[2])
for name in ("N=0", "N=20", "N=1000"):
    print(f"lunavel start, {name:>6}: {rounds.median_time(measured, name) * 1000:7.1f} ms (median)")
ratio = statistics.median(rounds.ratios(measured, "N=1000", "N=0"))
verdict = "pass" if ratio <= limit else "FAIL"
print(f"N=1000 / N=0: {ratio:.2f}x (target <= {limit}x): {verdict}")
sys.exit(0 if ratio <= limit else 1)
PY
