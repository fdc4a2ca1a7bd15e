#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cost of hiding at login: lnvlauncher on 100 items, all hidden against all plain, side by side
# in one hyperfine run, on a private X server (Xvfb) with the openbox window manager, so that the
# hidden run really starts the hider and hands it every program. Target: hidden <= 1.15x plain.
# Usage: bench/hidden.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
items=100
limit=1.15
program=/bin/true

source bench/lib.sh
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

start_x_with_openbox

write_hidden_and_plain_lists "$work" "$items" "$program"

echo "Measuring on $(nproc) cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)..."
hyperfine_rounds "$reaper" "$work/times" \
    "cp $work/items-False.xql $XDG_CONFIG_HOME/lunavel.xql" plain "$launcher" \
    "cp $work/items-True.xql $XDG_CONFIG_HOME/lunavel.xql" hidden "$launcher"

python3 bench/rounds.py hidden-verdict "$work/times" "$items" "$limit" "lnvlauncher"
