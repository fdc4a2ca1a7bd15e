#!/usr/bin/env bash
# The cost of hiding at login: lnvlauncher on 100 items, all hidden against all plain, side by side
# in one hyperfine run, on a private X server (Xvfb) with the openbox window manager, so that the
# hidden run really starts the hider and hands it every program. Target: hidden <= 1.3x plain.
# Usage: bench/hidden.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
items=100
limit=1.3
program=/bin/true

source bench/build.sh
build_for_bench "$build" lnvlauncher lnvlauncher-hider bench_reaper
launcher=$root/$build/launcher/lnvlauncher
reaper=$root/$build/bench/bench_reaper

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-hidden-XXXXXX")
server=
manager=
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME"

# Xvfb picks a free display and writes its number once it accepts clients.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
read -r -u "$ready" number
exec {ready}<&-
export DISPLAY=:$number
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

# The same N application entries, listed once all plain and once all hidden.
mkdir -p "$work/entries"
for ((i = 1; i <= items; i++)); do
    printf '[Desktop Entry]\nType=Application\nName=Bench %d\nExec=%s\n' "$i" "$program" \
        >"$work/entries/bench-$i.desktop"
done
for masked in False True; do
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<apps>'
        for ((i = 1; i <= items; i++)); do
            echo "  <app appname=\"Bench $i\" path=\"$work/entries/bench-$i.desktop\"" \
                "masked=\"$masked\" />"
        done
        echo '</apps>'
    } >"$work/items-$masked.xql"
done

echo "Measuring on $(nproc) cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)..."
# hyperfine runs one command's runs before the other's, so the machine's drift would fall on one
# side only: rounds in alternating order, and the median of their ratios.
plain=(--prepare "cp $work/items-False.xql $XDG_CONFIG_HOME/lunavel.xql" --command-name plain
    "$launcher")
hidden=(--prepare "cp $work/items-True.xql $XDG_CONFIG_HOME/lunavel.xql" --command-name hidden
    "$launcher")
for round in 1 2 3 4 5 6; do
    if ((round % 2)); then order=("${plain[@]}" "${hidden[@]}"); else order=("${hidden[@]}" "${plain[@]}"); fi
    # The reaper collects the detached programs and hiders, which nothing else would reap here.
    if ! "$reaper" hyperfine --warmup 5 --runs 40 --shell=none \
        --export-json "$work/times-$round.json" "${order[@]}" >"$work/hyperfine.txt" 2>&1; then
        cat "$work/hyperfine.txt" >&2
        exit 1
    fi
done

python3 - "$work" "$items" "$limit" <<'PY'
import glob, json, statistics, sys

work, items, limit = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rounds = [{r["command"]: r["median"] for r in json.load(open(f))["results"]}
          for f in sorted(glob.glob(f"{work}/times-*.json"))]
plain = statistics.median(r["plain"] for r in rounds)
hidden = statistics.median(r["hidden"] for r in rounds)
ratios = sorted(r["hidden"] / r["plain"] for r in rounds)
ratio = statistics.median(ratios)
print(f"lnvlauncher, {items} plain items:  {plain * 1000:.2f} ms (median)")
print(f"lnvlauncher, {items} hidden items: {hidden * 1000:.2f} ms (median)")
print(f"hidden / plain per round: {', '.join(f'{r:.2f}' for r in ratios)}")
print(f"hidden / plain: {ratio:.2f}x (target <= {limit:.1f}x): {'pass' if ratio <= limit else 'FAIL'}")
sys.exit(0 if ratio <= limit else 1)
PY
