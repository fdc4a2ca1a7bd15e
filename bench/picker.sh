#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "+" showing 500 installed applications with their icons, from the press to the list painted,
# against lunavel's whole start on an empty list, each in a fresh process, alternated for 20
# rounds (medians). Target: the list no slower than the start.
# Usage: bench/picker.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}

source bench/lib.sh
build_for_bench "$build" lunavel bench_picker
lunavel=$root/$build/launcher/lunavel
picker=$root/$build/bench/bench_picker

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-picker-XXXXXX")
trap 'rm -rf "$work"' EXIT
private_home "$work"
export XDG_DATA_HOME=$HOME/.local/share
applications=$XDG_DATA_HOME/applications
mkdir -p "$applications"
icons=(utilities-terminal text-editor web-browser accessories-calculator system-file-manager)
for ((i = 1; i <= 500; i++)); do
    printf '[Desktop Entry]\nType=Application\nName=Application %d\nExec=true\nIcon=%s\n' \
        "$i" "${icons[i % ${#icons[@]}]}" >"$applications/application-$i.desktop"
done
printf '<?xml version="1.0" encoding="UTF-8"?>\n<apps>\n</apps>\n' >"$XDG_CONFIG_HOME/lunavel.xql"

echo "Measuring + with 500 applications against lunavel's start (offscreen platform)..."
LANG=en_GB.UTF-8 python3 - "$lunavel" "$picker" <<'PY'
import statistics, subprocess, sys, time

lunavel, picker = sys.argv[1], sys.argv[2]
starts, pickers = [], []
for _ in range(20):
    began = time.perf_counter()
    subprocess.run([lunavel, "--quit-after-show"], check=True, stdout=subprocess.DEVNULL)
    starts.append((time.perf_counter() - began) * 1000)
    pickers.append(float(subprocess.run([picker], check=True, capture_output=True,
                                        text=True).stdout))
start, shown = statistics.median(starts), statistics.median(pickers)
ratio = shown / start
verdict = "pass" if ratio <= 1.0 else "FAIL"
print(f"lunavel start, empty list: {start:7.1f} ms (median)")
print(f"+ with 500 applications:   {shown:7.1f} ms (median)")
print(f"+ / start: {ratio:.2f}x (target <= 1.0x): {verdict}")
sys.exit(0 if ratio <= 1.0 else 1)
PY
