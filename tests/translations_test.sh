#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every translation file holds exactly the texts of the code, each one translated: a text added,
# changed or removed in the code without its translation fails here.
# Usage: translations_test.sh LUPDATE SOURCE-FOLDER
set -euo pipefail
lupdate=$1
cd "$2"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
for ts in translations/lunavel_*.ts; do
    cp "$ts" "$scratch/"
    "$lupdate" -silent -locations none -no-obsolete app -ts "$scratch/$(basename "$ts")"
    if ! diff -u "$ts" "$scratch/$(basename "$ts")"; then
        echo "$ts is not up to date with the code: run cmake --build BUILD --target update_translations"
        failed=1
    fi
    if grep -q 'type="unfinished"\|<translation></translation>' "$scratch/$(basename "$ts")"; then
        echo "$ts has texts without a translation:"
        grep -B2 'type="unfinished"\|<translation></translation>' "$scratch/$(basename "$ts")" |
            grep '<source>' || true
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "Every text of the code is translated"
exit "$failed"
