#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with scripts/package and checks what it would install: the files and
# their modes, the dependencies that dh_shlibdeps found, the desktop entries, the AppStream
# description, the icon's renderings and the manual pages; that the installed launcher finds its
# helpers; and that lintian finds no error. Nothing is installed on this machine.
# Usage: package_test.sh SOURCE-FOLDER OUTPUT-FOLDER VERSION
set -euo pipefail
source_dir=$1
out=$2
version=$3

if ! command -v dpkg-buildpackage >/dev/null; then
    echo "SKIPPED: dpkg-buildpackage (package dpkg-dev) is missing; scripts/setup --tests installs it."
    exit 77
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/lunavel-package-test-XXXXXX")
trap 'rm -rf "$work"' EXIT

deb=$("$source_dir/scripts/package" "$out" | tail -n 1)
if [ ! -f "$deb" ]; then
    echo "FAILED: scripts/package printed '$deb', which is no file"
    exit 1
fi
echo "Built $deb"

# --- The package's fields -------------------------------------------------------------------
[ "$(dpkg-deb --field "$deb" Package)" = lunavel ] || fail "the package is not named lunavel"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] ||
    fail "the package's version $(dpkg-deb --field "$deb" Version) is not the project's $version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libqt6widgets6 libqt6svg6 libxcb1; do
    grep -q -E "(^|, )$library( |,|$)" <<<"$depends" ||
        fail "Depends names no $library, which the programs load: $depends"
done

# --- The files it installs, each with its mode ----------------------------------------------
cat >"$work/expected" <<'EOF'
-rwxr-xr-x ./usr/bin/lnvlauncher
-rwxr-xr-x ./usr/bin/lunavel
-rwxr-xr-x ./usr/libexec/lunavel/lnvlauncher-hider
-rwxr-xr-x ./usr/libexec/lunavel/lnvlauncher-message
-rw-r--r-- ./usr/share/applications/LNVLauncher.desktop
-rw-r--r-- ./usr/share/applications/Lunavel.desktop
-rw-r--r-- ./usr/share/applications/lnvlauncher-hider.desktop
-rw-r--r-- ./usr/share/doc/lunavel/NEWS.Debian.gz
-rw-r--r-- ./usr/share/doc/lunavel/README.md.gz
-rw-r--r-- ./usr/share/doc/lunavel/changelog.gz
-rw-r--r-- ./usr/share/doc/lunavel/copyright
-rw-r--r-- ./usr/share/gnome-shell/extensions/lunavel-hider-legacy@lunavel.example.org/extension.js
-rw-r--r-- ./usr/share/gnome-shell/extensions/lunavel-hider-legacy@lunavel.example.org/metadata.json
-rw-r--r-- ./usr/share/gnome-shell/extensions/lunavel-hider@lunavel.example.org/extension.js
-rw-r--r-- ./usr/share/gnome-shell/extensions/lunavel-hider@lunavel.example.org/metadata.json
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/lunavel.png
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/lunavel.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/lunavel.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/lunavel.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/lunavel.svg
-rw-r--r-- ./usr/share/man/man1/lnvlauncher.1.gz
-rw-r--r-- ./usr/share/man/man1/lunavel.1.gz
-rw-r--r-- ./usr/share/metainfo/org.example.lunavel.metainfo.xml
EOF
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $6}' >"$work/contents"
if ! diff -u <(LC_ALL=C sort -k 2 "$work/expected") <(LC_ALL=C sort -k 2 "$work/contents"); then
    fail "the package's files differ from the expected ones (- expected, + in the package)"
fi

root=$work/root
dpkg-deb --extract "$deb" "$root"

# --- Before a removal, each user gives the startup applications back -------------------------
# The package cannot do it for them: its description and NEWS.Debian (which apt-listchanges shows)
# tell them.
give_back='File › "Give back to the desktop…"'
# Each text as one line, so that a new wrapping of its paragraphs does not matter.
description=$(dpkg-deb --field "$deb" Description | tr -s '\n ' '  ')
news=$(zcat "$root/usr/share/doc/lunavel/NEWS.Debian.gz" | tr -s '\n ' '  ')
grep -q -F "$give_back" <<<"$description" ||
    fail "the package's description does not tell to choose $give_back before a removal"
grep -q -F "$give_back" <<<"$news" ||
    fail "NEWS.Debian does not tell to choose $give_back before a removal"

# --- No update check: the distribution updates the package -----------------------------------
grep -q libqt6network6 <<<"$depends" && fail "Depends names libqt6network6: $depends"
if objdump -p "$root/usr/bin/lunavel" | grep -q "NEEDED.*Qt6Network" ||
    grep -q -a "auto-update" "$root/usr/bin/lunavel"; then
    fail "the packaged lunavel can still check for updates"
fi

# --- Any libc from the one it was built with on: no private symbol, no upper bound -------------
grep -q -E "(^|, )libc6 \(>= [^)]*\)(,|$)" <<<"$depends" && ! grep -q "libc6 (<<" <<<"$depends" ||
    fail "Depends bounds libc6 otherwise than from below: $depends"
for program in "$root"/usr/bin/* "$root"/usr/libexec/lunavel/*; do
    if objdump -T "$program" | grep -q GLIBC_PRIVATE; then
        fail "$(basename "$program") imports a symbol private to one libc release"
    fi
done

# --- Desktop entries: desktop-file-validate says nothing ------------------------------------
for entry in Lunavel.desktop LNVLauncher.desktop lnvlauncher-hider.desktop; do
    if ! report=$(desktop-file-validate "$root/usr/share/applications/$entry" 2>&1) ||
        [ -n "$report" ]; then
        fail "desktop-file-validate on $entry: $report"
    fi
    # Menus and settings show the Comment in the person's language: English, with the French
    # under [fr].
    comment=$(sed -n 's/^Comment=//p' "$root/usr/share/applications/$entry")
    french=$(sed -n 's/^Comment\[fr\]=//p' "$root/usr/share/applications/$entry")
    if [ -z "$comment" ] || [ -z "$french" ] || [ "$comment" = "$french" ]; then
        fail "$entry has no English Comment with its French in Comment[fr]: '$comment' / '$french'"
    fi
done
[ -x "$root/usr/bin/$(sed -n 's/^Exec=//p' "$root/usr/share/applications/Lunavel.desktop")" ] ||
    fail "Lunavel.desktop does not start the installed lunavel"
# KWin grants the hider its window management by this entry, whose Exec must be the installed
# program's path exactly.
[ "$(sed -n 's/^Exec=//p' "$root/usr/share/applications/lnvlauncher-hider.desktop")" = \
    /usr/libexec/lunavel/lnvlauncher-hider ] ||
    fail "lnvlauncher-hider.desktop does not name the installed hider alone"
grep -q -x "X-KDE-Wayland-Interfaces=org_kde_plasma_window_management" \
    "$root/usr/share/applications/lnvlauncher-hider.desktop" ||
    fail "lnvlauncher-hider.desktop does not ask KWin for window management"

# --- GNOME Shell's extension trusts the installed launcher and hider -------------------------
installed="'/usr/bin/lnvlauncher', '/usr/libexec/lunavel/lnvlauncher-hider'"
for extension in "$root"/usr/share/gnome-shell/extensions/*/extension.js; do
    grep -q -x -F "const TRUSTED_CALLERS = [$installed];" "$extension" ||
        fail "$extension trusts other programs than $installed: $(grep TRUSTED_CALLERS "$extension")"
done

# --- AppStream description ------------------------------------------------------------------
metainfo=$root/usr/share/metainfo/org.example.lunavel.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate --no-net"
release=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo" | cut -d '"' -f 2)
[ "$release" = "$version" ] || fail "the newest release in the metainfo is $release, not $version"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] ||
    fail "the metainfo launches '$launchable', which the package does not install"
screenshots=$(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's:.*/::')
[ -n "$screenshots" ] || fail "the metainfo shows no screenshot"
for screenshot in $screenshots; do
    [ -f "$source_dir/data/screenshots/$screenshot" ] ||
        fail "the screenshot $screenshot is not in data/screenshots/"
done

# --- The icon's renderings have the size their folder names ---------------------------------
for size in 16 32 48 128; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/lunavel.png
    # A PNG's width and height: the big-endian words at bytes 16 and 20.
    read -r -a header < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((header[0] << 24) + (header[1] << 16) + (header[2] << 8) + header[3]))
    height=$(((header[4] << 24) + (header[5] << 16) + (header[6] << 8) + header[7]))
    [ "$width x $height" = "$size x $size" ] ||
        fail "the ${size}x${size} icon is $width x $height"
done

# --- Manual pages: rendered by man without a warning, with every section and option ---------
for page in lunavel lnvlauncher; do
    # Wide, so that no path or option is broken over two lines.
    if ! MANWIDTH=1000 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" \
        >"$work/$page.txt" 2>"$work/$page.err" || [ -s "$work/$page.err" ]; then
        fail "man -l $page.1.gz: $(cat "$work/$page.err")"
    fi
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
        grep -q -x "$section" "$work/$page.txt" || fail "$page(1) has no $section section"
    done
    # Every installed path that the page names is in the package.
    for path in $(grep -o '/usr/[^ ,;:)]*' "$work/$page.txt" | sort -u); do
        [ -e "$root$path" ] || fail "$page(1) names $path, which the package does not install"
    done
done
grep -q -e '--quit-after-show' "$work/lunavel.txt" ||
    fail "lunavel(1) does not show --quit-after-show"
for option in $("$root/usr/bin/lnvlauncher" --help | grep -o -e '--[a-z-]*' | sort -u); do
    grep -q -e "$option" "$work/lnvlauncher.txt" || fail "lnvlauncher(1) lacks $option"
done

# --- The installed programs start, and the launcher finds its helpers in /usr/libexec -------
home=$work/home
mkdir -p "$home/.config"
# A runtime folder of the test's own, where lunavel and Qt put their sockets and files.
runtime=$work/runtime
mkdir -m 0700 "$runtime"
cat >"$home/.config/lunavel.xql" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="True" path="/bin/true" masked="True" />
  <app appname="Gone" path="$work/gone.AppImage" masked="False" />
</apps>
EOF
env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/lunavel" --quit-after-show || fail "the packaged lunavel does not start"

# The helpers are replaced by scripts that record that the launcher started them.
for helper in lnvlauncher-hider lnvlauncher-message; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >"%s"\n' "$work/$helper.ran" \
        >"$root/usr/libexec/lunavel/$helper"
    chmod 0755 "$root/usr/libexec/lunavel/$helper"
done
# A display is named but none is reached: the launcher only has to start the helpers.
env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin DISPLAY=:97 \
    "$root/usr/bin/lnvlauncher" ||
    fail "the packaged lnvlauncher failed"
for _ in $(seq 100); do
    [ -e "$work/lnvlauncher-hider.ran" ] && break
    sleep 0.1
done
[ -e "$work/lnvlauncher-hider.ran" ] ||
    fail "the packaged lnvlauncher did not start lnvlauncher-hider for a hidden item"
grep -q -F "$work/gone.AppImage" "$work/lnvlauncher-message.ran" 2>/dev/null ||
    fail "the packaged lnvlauncher did not show the missing item through lnvlauncher-message"

# --- lintian --------------------------------------------------------------------------------
lintian --fail-on error "$deb" || fail "lintian reports errors"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Every check of $deb passed"
