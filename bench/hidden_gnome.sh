#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cost of hiding at login in a GNOME Shell Wayland session: lnvlauncher on 20 items that open
# a window each (weston-terminal), all hidden against all plain, from the launch to the last
# window settled (shown for a plain item, minimised for a hidden one), in a headless GNOME Shell
# with Lunavel's extension, as this build makes it for its tests. The times come from the shell:
# a test-only extension records when each window was mapped or minimised, and whether a hidden
# one was ever mapped. Six rounds of alternating order; the ratio is each round's, then their
# median. Target: hidden <= 1.1x plain. Run as root: the shell gets mount and network namespaces
# of its own, and runs, with the measured programs, as the tests' own user.
# Usage: bench/hidden_gnome.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
items=20
limit=1.1
user=lunavel-test
# Each extension in both forms: the shell loads the one that its version lists.
hider=(lunavel-hider@lunavel.example.org lunavel-hider-legacy@lunavel.example.org)
eyes=(lunavel-test-eyes@lunavel.example.org lunavel-test-eyes-legacy@lunavel.example.org)

if [ "$(id -u)" -ne 0 ]; then
    echo "bench/hidden_gnome.sh runs as root: GNOME Shell gets namespaces of its own" >&2
    exit 1
fi
source bench/lib.sh
build_release "$build" lnvlauncher lnvlauncher-hider bench_reaper lunavel_gnome_extension \
    lunavel_gnome_test_eyes
# The terminals outlive the launcher: something must reap them once they are ended.
if [ -z "${LUNAVEL_BENCH_REAPED:-}" ]; then
    LUNAVEL_BENCH_REAPED=1 exec "$root/$build/bench/bench_reaper" "$0" "$@"
fi
launcher=$root/$build/launcher/lnvlauncher
make_test_user "$user"

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-hidden-gnome-XXXXXX")
session=
cleanup() {
    [ -n "$session" ] && kill -- "-$session" 2>/dev/null && { wait "$session" 2>/dev/null || :; }
    rm -rf "$work"
}
trap cleanup EXIT
home=$work/home
runtime=$work/runtime
extensions=$home/.local/share/gnome-shell/extensions
mkdir -p "$extensions" "$runtime" "$home/.config"
chmod 0700 "$runtime"
for uuid in "${hider[@]}"; do
    cp -r "$root/$build/launcher/hider/gnome-shell/build-tree/$uuid" "$extensions/"
done
for uuid in "${eyes[@]}"; do
    cp -r "$root/$build/tests/support/gnome-shell/eyes/$uuid" "$extensions/"
done
write_hidden_and_plain_lists "$work" "$items" /usr/bin/weston-terminal
chown -R "$user:$user" "$work"
chmod 0755 "$work"

as_user=(setpriv "--reuid=$user" "--regid=$user" --clear-groups env -i "HOME=$home"
    "XDG_RUNTIME_DIR=$runtime" PATH=/usr/bin:/bin LANG=C.UTF-8 NO_AT_BRIDGE=1
    "DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system-bus")
# The shell's own X sockets and abstract sockets, an empty /run/systemd (no logind to ask), and a
# stand-in system bus; the settings through the session's dconf before the shell reads them.
setsid unshare --mount --net /bin/bash -c '
    set -e
    mount --make-rprivate /
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
    mount -t tmpfs -o mode=0755 tmpfs /run/systemd
    "${@:3}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$1" &
    while [ ! -S "$1" ]; do sleep 0.05; done
    exec "${@:3}" dbus-run-session -- /bin/sh -c "
        echo \"DBUS_SESSION_BUS_ADDRESS=\$DBUS_SESSION_BUS_ADDRESS\" &&
        gsettings set org.gnome.shell disable-user-extensions false &&
        gsettings set org.gnome.shell enabled-extensions \"\$0\" &&
        exec gnome-shell --headless --wayland --wayland-display wayland-bench \
            --virtual-monitor 1280x800" "$2"
' bash "$work/system-bus" "['${hider[0]}', '${hider[1]}', '${eyes[0]}', '${eyes[1]}']" "${as_user[@]}" \
    >"$work/shell.out" 2>"$work/shell.err" &
session=$!
for _ in $(seq 400); do
    grep -q '^DISPLAY=' "$work/shell.out" 2>/dev/null && break
    sleep 0.05
done
grep -q '^DISPLAY=' "$work/shell.out" || {
    echo "GNOME Shell did not start: $(tail -n 5 "$work/shell.err")" >&2
    exit 1
}
shell_pid=$(pgrep -o -u "$user" -x gnome-shell -s "$session")
bus=$(sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p' "$work/shell.out")
display=$(sed -n 's/^DISPLAY=//p' "$work/shell.out" | head -n 1)
xauthority=$(sed -n 's/^XAUTHORITY=//p' "$work/shell.out" | head -n 1)
in_session=(nsenter -t "$shell_pid" -m -n "${as_user[@]}" "DBUS_SESSION_BUS_ADDRESS=$bus"
    WAYLAND_DISPLAY=wayland-bench "DISPLAY=$display" "XAUTHORITY=$xauthority"
    "XDG_CONFIG_HOME=$home/.config")
for _ in $(seq 100); do
    "${in_session[@]}" "$root/$build/launcher/lnvlauncher-hider" --probe && break
    sleep 0.05
done

echo "Measuring on $(nproc) cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)..."
python3 - "$work" "$items" "$limit" "$launcher" "${in_session[@]}" <<'PY'
import statistics, subprocess, sys, time

work, items, limit, launcher = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
in_session = sys.argv[5:]

def shell(code):
    """What org.gnome.Shell.Eval makes of the code: a string without quotes in it."""
    out = subprocess.run(in_session + ["gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                                       "--object-path", "/org/gnome/Shell", "--method",
                                       "org.gnome.Shell.Eval", code],
                         capture_output=True, text=True).stdout
    return out[out.find("'\"") + 2:out.rfind("\"'")]

def windows():
    """pid -> (mapped, minimised), in µs of the monotonic clock, 0 for not."""
    found = {}
    for entry in filter(None, shell("lunavelTestEyes.times()").split(";")):
        pid, mapped, minimised = (int(v) for v in entry.split("|"))
        found[pid] = (mapped, minimised)
    return found

def run(hidden):
    """From the launch to the last of the new windows settled, in seconds; and how many hidden
    windows were mapped on the way."""
    subprocess.run(["cp", f"{work}/items-{hidden}.xql", f"{work}/home/.config/lunavel.xql"],
                   check=True)
    before = set(windows())
    start = time.monotonic_ns() // 1000
    subprocess.run(in_session + [launcher], check=True)
    deadline = time.monotonic() + 60
    while True:
        new = {pid: w for pid, w in windows().items() if pid not in before}
        settled = [w[1] if hidden == "True" else w[0] for w in new.values()]
        if len(new) >= items and all(settled):
            break
        if time.monotonic() > deadline:
            sys.exit(f"only {sum(map(bool, settled))} of {items} windows settled: "
                     f"{shell('lunavelTestEyes.windows()')}")
        time.sleep(0.05)
    seen = sum(1 for w in new.values() if hidden == "True" and w[0])
    subprocess.run(["kill"] + [str(pid) for pid in new], check=True)
    while set(windows()) & set(new):
        time.sleep(0.05)
    # Past the grace of the hidden round's rules, so that no round sees the last one's.
    time.sleep(2.5)
    return (max(settled) - start) / 1e6, seen

# The shell's first windows cost it more than any later ones: a round for nothing first.
run("False")
run("True")
rounds, seen = [], 0
for round in range(6):
    times = {}
    for hidden in (("True", "False") if round % 2 else ("False", "True")):
        times[hidden], mapped = run(hidden)
        seen += mapped
    rounds.append(times)
plain = statistics.median(r["False"] for r in rounds)
hidden = statistics.median(r["True"] for r in rounds)
ratios = sorted(r["True"] / r["False"] for r in rounds)
ratio = statistics.median(ratios)
print(f"GNOME Shell, {items} plain items:  {plain * 1000:.1f} ms to the last window shown (median)")
print(f"GNOME Shell, {items} hidden items: {hidden * 1000:.1f} ms to the last window minimised "
      f"(median); hidden windows ever drawn: {seen} of {6 * items}")
print(f"hidden / plain per round: {', '.join(f'{r:.2f}' for r in ratios)}")
print(f"hidden / plain: {ratio:.2f}x (target <= {limit:.2f}x): "
      f"{'pass' if ratio <= limit and seen == 0 else 'FAIL'}")
sys.exit(0 if ratio <= limit and seen == 0 else 1)
PY
