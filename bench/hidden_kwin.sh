#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cost of hiding at login in a KDE Plasma Wayland session: lnvlauncher on 100 items, all
# hidden against all plain, side by side, in a headless KWin with Xwayland that grants the hider
# its window management, so that the hidden run starts the hider, which binds both the X display
# and KWin's window list. Target: hidden <= 1.15x plain.
# Usage: bench/hidden_kwin.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
items=100
limit=1.15
program=/bin/true
user=lunavel-test

source bench/lib.sh
build_for_bench "$build" lnvlauncher lnvlauncher-hider bench_reaper
launcher=$root/$build/launcher/lnvlauncher
hider=$root/$build/launcher/lnvlauncher-hider
reaper=$root/$build/bench/bench_reaper

# KWin refuses to run as root: as root it runs as the tests' own user, made when missing.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    make_test_user "$user"
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-hidden-kwin-XXXXXX")
session=
cleanup() {
    # KWin ends by the signal, which is no failure of the benchmark.
    [ -n "$session" ] && kill -- "-$session" 2>/dev/null && { wait "$session" 2>/dev/null || :; }
    rm -rf "$work"
}
trap cleanup EXIT
session_home=$work/session
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$session_home/.local/share/applications" "$XDG_RUNTIME_DIR" "$work/kwin"
chmod 0700 "$XDG_RUNTIME_DIR"
# The grant of the installed hider's desktop entry, for the hider of this build.
printf '[Desktop Entry]\nType=Application\nName=hider\nNoDisplay=true\nExec=%s\n%s\n' "$hider" \
    "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management" \
    >"$session_home/.local/share/applications/lnvlauncher-hider.desktop"
# The package's KWin carries a file capability that another user may not take; a copy has none.
cp /usr/bin/kwin_wayland "$work/kwin/kwin_wayland"
[ ${#as_user[@]} -eq 0 ] || chown -R "$user:$user" "$work"
chmod 0755 "$work"
kwin_env=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$session_home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
"${as_user[@]}" "${kwin_env[@]}" kbuildsycoca5 --noincremental >/dev/null 2>&1
setsid "${as_user[@]}" "${kwin_env[@]}" dbus-run-session -- "$work/kwin/kwin_wayland" --virtual \
    --xwayland --socket wayland-bench /usr/bin/printenv >"$work/kwin.out" 2>"$work/kwin.err" &
session=$!
for _ in $(seq 400); do
    grep -q '^DISPLAY=' "$work/kwin.out" 2>/dev/null && [ -S "$XDG_RUNTIME_DIR/wayland-bench" ] &&
        break
    sleep 0.05
done
export WAYLAND_DISPLAY=wayland-bench
export DISPLAY=$(sed -n 's/^DISPLAY=//p' "$work/kwin.out")
export XAUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$work/kwin.out")
[ -n "$DISPLAY" ] || {
    echo "KWin did not start: $(tail -n 5 "$work/kwin.err")" >&2
    exit 1
}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
write_hidden_and_plain_lists "$work" "$items" "$program"

# The launcher, its hider and hyperfine run as the session's user: KWin reads the program of a
# client from /proc, which it may not do for another user's.
if [ ${#as_user[@]} -ne 0 ]; then
    chown -R "$user:$user" "$work"
    printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${as_user[*]}" "$reaper" >"$work/reaper-as-user"
    chmod 0755 "$work/reaper-as-user"
    reaper=$work/reaper-as-user
fi
"${as_user[@]}" "$hider" --probe || {
    echo "KWin did not grant the hider its window management (probe status $?)" >&2
    exit 1
}

echo "Measuring on $(nproc) cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)..."
hyperfine_rounds "$reaper" "$work/times" \
    "cp $work/items-False.xql $XDG_CONFIG_HOME/lunavel.xql" plain "$launcher" \
    "cp $work/items-True.xql $XDG_CONFIG_HOME/lunavel.xql" hidden "$launcher"

python3 bench/rounds.py hidden-verdict "$work/times" "$items" "$limit" "lnvlauncher in KWin"
