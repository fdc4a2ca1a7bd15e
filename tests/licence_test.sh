#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the tree names its licence in its first lines.
# Usage: licence_test.sh SOURCE-FOLDER
set -euo pipefail
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIPPED: not a git checkout, so the tree's files cannot be listed"
    exit 77
fi

missing=0
while IFS= read -r file; do
    if ! head -n 2 "$file" | grep -q "SPDX-License-Identifier: GPL-3.0-or-later"; then
        echo "no licence line: $file"
        missing=$((missing + 1))
    fi
done < <(git ls-files | grep -v '^fuzz/corpus/' | while IFS= read -r file; do
    case "$file" in
    *.cpp | *.h | *.c | *.py | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt) echo "$file" ;;
    *) [ "$(head -c 2 "$file")" = "#!" ] && echo "$file" ;;
    esac
done)
[ "$missing" -eq 0 ] && echo "Every source file names its licence"
exit $((missing > 0))
