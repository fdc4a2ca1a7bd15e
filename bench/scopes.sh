#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The cost of a scope for each program: lnvlauncher on 10 items under a systemd user manager of
# the bench's own, each program moved into its own scope, against the same run from outside the
# manager (no scope asked for), side by side in one hyperfine run. Only the cgroup the launcher
# starts in differs; both go through the same small shell that puts it there. Needs root (a
# cgroup and a /run/systemd of the manager's own). Target: with scopes <= 1.4x without.
# Usage: bench/scopes.sh [BUILD-FOLDER]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
items=10
limit=1.4

if [ "$(id -u)" -ne 0 ]; then
    echo "Skipped: only root can give a user manager a cgroup and a /run/systemd of its own." >&2
    exit 0
fi

source bench/lib.sh
build_for_bench "$build" lnvlauncher bench_reaper
launcher=$root/$build/launcher/lnvlauncher
reaper=$root/$build/bench/bench_reaper

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-scopes-XXXXXX")
runtime=$work/runtime
group=lunavel-bench-$$
hierarchies=()
if [ -e /sys/fs/cgroup/cgroup.controllers ]; then
    hierarchies=(/sys/fs/cgroup)
else
    for name in systemd unified; do
        [ -e "/sys/fs/cgroup/$name/cgroup.procs" ] && hierarchies+=("/sys/fs/cgroup/$name")
    done
fi
manager=
cleanup() {
    if [ -n "$manager" ]; then
        kill "$manager" 2>/dev/null
        wait "$manager" 2>/dev/null
    fi
    local hierarchy
    for hierarchy in "${hierarchies[@]}"; do
        [ -d "$hierarchy/$group" ] || continue
        find "$hierarchy/$group" -name cgroup.procs -exec cat {} + | xargs -r kill -KILL 2>/dev/null
        find "$hierarchy/$group" -depth -type d -exec rmdir {} + 2>/dev/null
    done
    umount "$runtime" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
private_home "$work"
export XDG_RUNTIME_DIR=$runtime XDG_CONFIG_DIRS=$work/xdg XDG_DATA_DIRS=/usr/share
# In memory, as a session's /run/user/UID: the manager writes each transient unit there.
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mount -t tmpfs -o mode=0700 tmpfs "$XDG_RUNTIME_DIR"

# The manager, in a cgroup named as a user's manager's is; the launcher's cgroups below it (with)
# and beside it (without).
inside=() outside=()
for hierarchy in "${hierarchies[@]}"; do
    mkdir -p "$hierarchy/$group/user@0.service" "$hierarchy/$group/outside"
    inside+=("$hierarchy/$group/user@0.service/app.slice/bench.service")
    outside+=("$hierarchy/$group/outside")
done
unshare --mount --propagation private /bin/sh -c \
    'set -e; mount -t tmpfs -o mode=0755 tmpfs /run/systemd; mkdir /run/systemd/system
     for g; do echo $$ > "$g/user@0.service/cgroup.procs"; done
     exec /usr/lib/systemd/systemd --user' sh "${hierarchies[@]/%//$group}" \
    >"$work/manager.log" 2>&1 &
manager=$!
for _ in $(seq 200); do
    [ "$(systemctl --user is-active default.target 2>/dev/null)" = active ] && break
    sleep 0.05
done
for folder in "${inside[@]}"; do mkdir -p "$folder"; done

# Programs that live on for a moment, as applications do: a scope is asked for a running process.
mkdir -p "$work/entries"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<apps>'
    for ((i = 1; i <= items; i++)); do
        printf '[Desktop Entry]\nType=Application\nName=Bench %d\nExec=/bin/sleep 0.5\n' "$i" \
            >"$work/entries/bench-$i.desktop"
        echo "  <app appname=\"Bench $i\" path=\"$work/entries/bench-$i.desktop\" masked=\"False\" />"
    done
    echo '</apps>'
} >"$XDG_CONFIG_HOME/lunavel.xql"

# Starts the launcher in the cgroups given before it.
cat >"$work/in-cgroups" <<'SH'
#!/bin/sh
while [ "$#" -gt 1 ]; do echo $$ > "$1/cgroup.procs"; shift; done
exec "$1"
SH
chmod +x "$work/in-cgroups"

# The manager's count of jobs: one per scope made.
jobs() { systemctl --user show --property=NInstalledJobs --value; }

# Each program of a run with scopes must land in one, or the run measures a failure.
before=$(jobs)
"$work/in-cgroups" "${inside[@]}" "$launcher" 2>"$work/check.err"
sleep 0.2
if [ -s "$work/check.err" ] || [ $(($(jobs) - before)) -lt "$items" ]; then
    cat "$work/check.err" "$work/manager.log" >&2
    echo "The launcher did not put its programs into scopes; nothing measured." >&2
    exit 1
fi

echo "Measuring on $(nproc) cores of $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)..."
before=$(jobs)
hyperfine_rounds "$reaper" "$work/times" \
    true "without scopes" "$work/in-cgroups ${outside[*]} $launcher" \
    true "with scopes" "$work/in-cgroups ${inside[*]} $launcher"
sleep 0.5
made=$(($(jobs) - before))

python3 - "$work/times" "$items" "$limit" "$made" <<'PY'
import statistics, sys
sys.path.insert(0, "bench")
import rounds

out, items, limit, made = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
measured = rounds.load(out)
# Six rounds of 5 warm-up runs and 40 timed ones (hyperfine_rounds).
asked = 6 * 45 * items
without = rounds.median_time(measured, "without scopes")
with_scopes = rounds.median_time(measured, "with scopes")
each = rounds.ratios(measured, "with scopes", "without scopes")
ratio = statistics.median(each)
print(f"lnvlauncher, {items} items, without scopes: {without * 1000:.2f} ms (median)")
print(f"lnvlauncher, {items} items, with scopes:    {with_scopes * 1000:.2f} ms (median)")
print(f"per program: +{(with_scopes - without) * 1000 / items:.2f} ms")
print(f"scopes made: {made} of the {asked} asked for")
print(f"with / without per round: {', '.join(f'{r:.2f}' for r in each)}")
print(f"with / without: {ratio:.2f}x (target <= {limit:.2f}x): {'pass' if ratio <= limit else 'FAIL'}")
sys.exit(0 if ratio <= limit else 1)
PY
