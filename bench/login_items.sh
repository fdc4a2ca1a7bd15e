#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The setup wizard's import without its window (the desktop's startup applications read, resolved
# and named) on 200 autostart entries, against systemd's autostart generator reading the same
# folders, side by side in hyperfine rounds, each run a fresh process. The import writes nothing:
# copies of the user's own entries are kept only when a list is saved.
# Target: the import <= 1.0x the generator.
# Usage: bench/login_items.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
entries=200
limit=1.0
generator=/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator

source bench/lib.sh
build_for_bench "$build" bench_login_items bench_reaper
import=$root/$build/bench/bench_login_items
reaper=$root/$build/bench/bench_reaper

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-login-items-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CONFIG_DIRS=$work/etc-xdg XDG_CURRENT_DESKTOP=GNOME
unset DISPLAY WAYLAND_DISPLAY
user=$XDG_CONFIG_HOME/autostart
system=$XDG_CONFIG_DIRS/autostart
mkdir -p "$user" "$system" "$work/units"

# Entries as desktops ship them: a name and a comment in a few languages, an icon, a program with
# arguments. A quarter are the user's own.
languages=(de es fr it ja nl pl pt ru zh_CN)
for ((i = 1; i <= entries; i++)); do
    folder=$system
    ((i % 4 == 0)) && folder=$user
    {
        printf '[Desktop Entry]\nType=Application\nName=Startup %d\nComment=Starts at login\n' "$i"
        for language in "${languages[@]}"; do
            printf 'Name[%s]=Startup %d (%s)\nComment[%s]=Starts at login (%s)\n' \
                "$language" "$i" "$language" "$language" "$language"
        done
        printf 'Exec=/bin/true --entry %d "two words"\nIcon=utilities-terminal\n' "$i"
        printf 'Terminal=false\nCategories=Utility;\nX-GNOME-Autostart-Delay=2\n'
    } >"$folder/startup-$i.desktop"
done

commands=(
    "find $work/units -mindepth 1 -delete" "systemd generator" "$generator $work/units $work/units $work/units"
    "true" "import" "$import"
)
echo "Measuring the import of $entries autostart entries against systemd's generator..."
hyperfine_rounds "$reaper" "$work/times" "${commands[@]}"

python3 - "$work/times" "$limit" <<'PY'
import statistics, sys
sys.path.insert(0, "bench")
import rounds

measured, limit = rounds.load(sys.argv[1]), float(sys.argv[2])
generator = rounds.median_time(measured, "systemd generator")
for name in ("systemd generator", "import"):
    print(f"{name:>20}: {rounds.median_time(measured, name) * 1000:6.2f} ms (median)")
ratio = statistics.median(rounds.ratios(measured, "import", "systemd generator"))
passed = ratio <= limit
print(f"import / systemd generator: {ratio:.2f}x (target <= {limit}x): {'pass' if passed else 'FAIL'}")
sys.exit(not passed)
PY
