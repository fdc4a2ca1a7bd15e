# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts, from the project folder.

# make_test_user NAME: the system user, made when missing, that the compositors run as (they
# refuse root, as the tests' sessions do).
make_test_user() {
    id "$1" >/dev/null 2>&1 || useradd --system --user-group --no-create-home \
        --home-dir /nonexistent --shell /usr/sbin/nologin "$1"
}

install_missing() {
    local missing=()
    local package
    while read -r package; do
        [ -n "$package" ] || continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done <bench/packages
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "The benchmarks need these packages; install them as root, then run this again:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# build_for_bench FOLDER TARGET...: installs what the build and bench/packages need when missing,
# then builds the targets in Release with the benchmark programs.
build_for_bench() {
    install_missing
    build_release "$@"
}

# build_release FOLDER TARGET...: the same for a benchmark that needs none of bench/packages.
build_release() {
    local build=$1
    shift
    scripts/setup --tests
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUNAVEL_BUILD_TESTS=OFF \
        -DLUNAVEL_BENCH=ON >/dev/null
    cmake --build "$build" --parallel 2 --target "$@"
}

# hyperfine_rounds REAPER OUT PREPARE NAME COMMAND [PREPARE NAME COMMAND]...
# hyperfine takes all of one command's runs before the next one's, so the machine's drift would
# fall on some commands only. Six rounds instead, the commands in alternating order; round R's
# figures go to OUT-R.json (bench/rounds.py reads them). The reaper collects the detached
# programs, which nothing else would reap here.
hyperfine_rounds() {
    local reaper=$1 out=$2
    shift 2
    local commands=("$@")
    local count=$(($# / 3)) round k i
    for round in 1 2 3 4 5 6; do
        local args=()
        for ((k = 0; k < count; k++)); do
            i=$((round % 2 ? k : count - 1 - k))
            args+=(--prepare "${commands[3 * i]}" --command-name "${commands[3 * i + 1]}"
                "${commands[3 * i + 2]}")
        done
        if ! "$reaper" hyperfine --warmup 5 --runs 40 --shell=none --export-json "$out-$round.json" \
            "${args[@]}" >"$out.txt" 2>&1; then
            cat "$out.txt" >&2
            exit 1
        fi
    done
}

# start_x_with_openbox: a private Xvfb on a display it picks as free, DISPLAY set to it, and
# openbox managing it; their processes in $server and $manager, which the caller ends.
start_x_with_openbox() {
    local ready number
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
}

# write_hidden_and_plain_lists WORK ITEMS PROGRAM: ITEMS application entries that run PROGRAM,
# listed once all plain (WORK/items-False.xql) and once all hidden (WORK/items-True.xql).
write_hidden_and_plain_lists() {
    local work=$1 items=$2 program=$3 i masked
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
}

# private_home FOLDER: a HOME of the measured programs' own below FOLDER, on Qt's offscreen
# platform, with no display, the locale left to LANG, and the PATH a Debian desktop session gives
# (a build machine's PATH can be twice as long, and looking programs up walks it).
private_home() {
    export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config
    export PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
    export QT_QPA_PLATFORM=offscreen
    unset LC_ALL LC_MESSAGES DISPLAY WAYLAND_DISPLAY
    mkdir -p "$XDG_CONFIG_HOME"
}
