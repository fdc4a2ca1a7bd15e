#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshots that Lunavel's AppStream description shows, from the real program on a
# private Xvfb with openbox, in a temporary HOME: data/screenshots/take.sh LUNAVEL-PROGRAM
# Needs xvfb, openbox, xdotool, x11-utils (xprop, xwininfo) and imagemagick (import).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lunavel=$(realpath "${1:?usage: take.sh LUNAVEL-PROGRAM (a built lunavel)}")

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-screenshots-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
mkdir -p "$XDG_CONFIG_HOME"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# A list as a person keeps it: a file manager, an editor hidden, a picture viewer, and an
# AppImage that has been deleted since.
cat >"$XDG_CONFIG_HOME/lunavel.xql" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="PCManFM" path="/usr/share/applications/pcmanfm.desktop" masked="False" />
  <app appname="Vim" path="/usr/share/applications/vim.desktop" masked="True" />
  <app appname="ImageMagick (display Q16)"
       path="/usr/share/applications/display-im6.q16.desktop" masked="False" />
  <app appname="My Tool" path="/opt/My\ Tool.AppImage" masked="True" />
</apps>
XML

"$lunavel" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Lunavel!$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "take.sh: the window Lunavel! did not appear" >&2; exit 1; }
sleep 1

# The window with the frame that openbox draws around it.
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' |
                                  awk '{print $3, $4, $5, $6}')
geometry=$(xwininfo -id "$window" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {print w + l + r "x" h + t + b "+" x - l "+" y - t}')
import -window root -crop "$geometry" +repage "$here/main-window.png"
echo "$here/main-window.png"
