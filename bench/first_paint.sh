#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Exec to the first painted window: lunavel against the desktops' own startup-settings tools that
# are installed, on a private X server (Xvfb) with openbox and one session bus, as in a desktop
# session. 20 rounds in alternating order, each run in a fresh HOME holding N startup entries
# (lunavel: N items in its list naming real desktop entries with icons; the peers: the same N
# entries in ~/.config/autostart), for N = 20 and N = 1,000. bench_first_paint times each run,
# from the exec to the first DAMAGE event on a window of the program. Target: lunavel ahead of
# every peer (peer / lunavel > 1). With LUNAVEL_BASELINE=/path/to/another/lunavel, that build
# runs in the same rounds, so that a change is measured side by side. qt-floor, a Qt window with one
# label, runs beside them as the toolkit's own floor.
# Usage: bench/first_paint.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
rounds=20

source bench/lib.sh
build_for_bench "$build" lunavel bench_first_paint bench_qt_floor
probe=$root/$build/bench/bench_first_paint

# name, program, Debian package
peers=(
    "xfce4-session-settings" "xfce4-session-settings" "xfce4-session"
    "lxqt-config-session" "lxqt-config-session" "lxqt-session"
    "gnome-tweaks" "gnome-tweaks" "gnome-tweaks"
    "lxsession-edit" "lxsession-edit" "lxsession-edit"
)
names=(lunavel qt-floor)
programs=("$root/$build/launcher/lunavel" "$root/$build/bench/bench_qt_floor")
if [ -n "${LUNAVEL_BASELINE:-}" ]; then
    names+=(baseline)
    programs+=("$LUNAVEL_BASELINE")
fi
for ((i = 0; i < ${#peers[@]}; i += 3)); do
    if command -v "${peers[i + 1]}" >/dev/null; then
        names+=("${peers[i]}")
        programs+=("$(command -v "${peers[i + 1]}")")
    else
        echo "${peers[i]}: skipped, not installed (apt-get install ${peers[i + 2]})"
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-first-paint-XXXXXX")
server=
manager=
bus=
cleanup() {
    [ -n "$bus" ] && kill "$bus" 2>/dev/null
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM

start_x_with_openbox
# One bus for the whole run: the services that the programs start stay up, as in a session.
read -r DBUS_SESSION_BUS_ADDRESS bus < <(dbus-daemon --session --fork --print-address=1 \
    --print-pid=1 | paste -sd ' ')
export DBUS_SESSION_BUS_ADDRESS

# The installed applications that a menu shows, with an icon and their program installed.
real_entries() {
    local entry program
    for entry in /usr/share/applications/*.desktop; do
        grep -q '^Icon=' "$entry" || continue
        grep -q '^NoDisplay=true' "$entry" && continue
        program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -n 1)
        command -v "$program" >/dev/null || continue
        echo "$entry"
    done
}
mapfile -t sources < <(real_entries)
[ ${#sources[@]} -gt 0 ] || { echo "No desktop entry with an icon is installed" >&2; exit 1; }

# N startup entries, copies of the real ones under names of their own; two HOMEs hold them:
# lunavel's names them in its list, the peers' has them in its autostart folder.
make_homes() {
    local n=$1 entries=$work/entries-$1 i
    mkdir -p "$entries" "$work/home-$n-lunavel/.config" "$work/home-$n-peers/.config"
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<apps>'
        for ((i = 1; i <= n; i++)); do
            local source=${sources[i % ${#sources[@]}]}
            sed "s/^Name=\(.*\)/Name=\1 $i/" "$source" >"$entries/bench-$i.desktop"
            local name
            name=$(sed -n '0,/^Name=/s/^Name=//p' "$entries/bench-$i.desktop" |
                sed 's/&/\&amp;/g; s/</\&lt;/g; s/"/\&quot;/g')
            echo "  <app appname=\"$name\" path=\"$entries/bench-$i.desktop\" masked=\"False\" />"
        done
        echo '</apps>'
    } >"$work/home-$n-lunavel/.config/lunavel.xql"
    cp -a "$entries" "$work/home-$n-peers/.config/autostart"
}

# run_once N INDEX OUT: runs one program in a fresh copy of its HOME; appends "N NAME MS" to OUT.
run_once() {
    local n=$1 index=$2 out=$3 fresh=$work/run home=$work/home-$1-peers
    case ${names[index]} in lunavel | baseline) home=$work/home-$n-lunavel ;; esac
    rm -rf "$fresh"
    cp -a "$home" "$fresh"
    mkdir -m 0700 "$fresh/runtime"
    local ms
    ms=$(HOME=$fresh XDG_CONFIG_HOME=$fresh/.config XDG_CACHE_HOME=$fresh/.cache \
        XDG_DATA_HOME=$fresh/.local/share XDG_RUNTIME_DIR=$fresh/runtime \
        "$probe" "${programs[index]}" 2>>"$work/errors") || { cat "$work/errors" >&2; exit 1; }
    echo "$n ${names[index]} $ms" >>"$out"
}

echo "Measuring on $(nproc) cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)..."
for n in 20 1000; do
    make_homes "$n"
    # A first run of each, untimed, so that every program starts from the page cache.
    for ((k = 0; k < ${#names[@]}; k++)); do
        run_once "$n" "$k" "$work/warm-up"
    done
    for ((round = 1; round <= rounds; round++)); do
        for ((k = 0; k < ${#names[@]}; k++)); do
            index=$((round % 2 ? k : ${#names[@]} - 1 - k))
            run_once "$n" "$index" "$work/results"
        done
    done
done

python3 - "$work/results" "$rounds" <<'PY'
import collections, statistics, sys

times = collections.defaultdict(list)
for line in open(sys.argv[1]):
    n, name, ms = line.split()
    times[(int(n), name)].append(float(ms))
rounds = int(sys.argv[2])
passed = True
for n in sorted({n for n, _ in times}):
    ours = times[(n, "lunavel")]
    print(f"\nN = {n} entries: exec to first paint, median of {rounds} rounds")
    print(f"  {'lunavel':24} {statistics.median(ours):8.1f} ms")
    for (count, name), measured in times.items():
        if count != n or name == "lunavel":
            continue
        ratio = statistics.median(p / o for p, o in zip(measured, ours))
        reference = name in ("baseline", "qt-floor")
        ahead = ratio > 1 or reference
        passed &= ahead
        verdict = "" if reference else ("pass" if ahead else "FAIL")
        print(f"  {name:24} {statistics.median(measured):8.1f} ms  "
              f"{name} / lunavel {ratio:5.2f}x  {verdict}")
print(f"\nTarget: lunavel ahead of every peer (peer / lunavel > 1): {'pass' if passed else 'FAIL'}")
sys.exit(0 if passed else 1)
PY
