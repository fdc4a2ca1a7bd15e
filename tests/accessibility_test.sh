#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader hears of the main window, in French and in English: the real lunavel on a
# private X server, read over AT-SPI on a private session bus.
# Usage: accessibility_test.sh LUNAVEL TESTS-FOLDER
set -euo pipefail
lunavel=$1
tests=$2
if ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
    echo "SKIPPED: python3-pyatspi is missing (scripts/setup --tests installs it)"
    exit 77
fi
for tool in dbus-run-session dbus-send Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (scripts/setup --tests installs it)"
        exit 77
    fi
done

scratch=$(mktemp -d)
cleanup() {
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
# Away from the session of whoever runs the test: its own bus, display and accessibility bus.
unset WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY AT_SPI_BUS_ADDRESS SESSION_MANAGER QT_QPA_PLATFORM \
    XDG_SESSION_TYPE XDG_CURRENT_DESKTOP LANGUAGE
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/data
# The accessibility bus reads its settings from the system data folders.
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_DIRS=$scratch/etc
unset XDG_DATA_DIRS
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<apps>' \
    '<app appname="Clock" path="/nowhere/clock.desktop" masked="False" enabled="False" />' \
    '<app appname="Notes" path="/nowhere/notes.desktop" masked="True" />' \
    '</apps>' >"$XDG_CONFIG_HOME/lunavel.xql"

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 number <&"$display_fd"
export DISPLAY=:$number QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL= LC_MESSAGES=

failed=0
for language in french english; do
    [ "$language" = french ] && export LANG=fr_FR.UTF-8 || export LANG=en_US.UTF-8
    # The accessibility bus is up before lunavel looks for it, and the window is on screen before
    # it is read, so that neither waits on the other when the machine is busy.
    if ! dbus-run-session -- bash -c '
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null
        "$1" & program=$!
        timeout 20 xdotool search --sync --onlyvisible --name "^Lunavel!$" >/dev/null
        /usr/bin/python3 "$2/support/accessible_tree.py" "$3"; status=$?
        kill "$program"; wait "$program" 2>/dev/null
        exit "$status"' _ "$lunavel" "$tests" "$language" 2> >(grep -v "dbus-daemon\|SpiRegistry" >&2); then
        echo "$language: the screen reader does not hear what it should"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "A screen reader hears every control, in both languages"
exit "$failed"
