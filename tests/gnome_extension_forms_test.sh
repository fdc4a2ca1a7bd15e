#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Both forms of each GNOME Shell extension, as the build made them (Lunavel's for the package and
# for the tests, and the tests' eyes): metadata that names its folder's UUID and the shell
# versions, JavaScript that parses (the legacy form as a script, the other as an ES module), and a
# bundle that gnome-extensions packs. A shell of one major version can load only one form, so the
# other is checked here.
# Usage: gnome_extension_forms_test.sh FOLDER...   (each holding the two forms' folders)
set -euo pipefail

if ! command -v node >/dev/null; then
    echo "SKIPPED: node (package nodejs) is missing; scripts/setup --tests installs it."
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

forms=0
for folder in "$@"; do
    for form in "$folder"/*/; do
        form=${form%/}
        uuid=$(basename "$form")
        forms=$((forms + 1))
        # The lowest shell version that the form is for, once its metadata has been checked.
        if ! lowest=$(node -e '
            const [path, uuid] = process.argv.slice(1);
            const metadata = JSON.parse(require("fs").readFileSync(path, "utf8"));
            const versions = metadata["shell-version"];
            if (metadata.uuid !== uuid || !metadata.name || !metadata.description ||
                !Array.isArray(versions) || versions.length === 0 ||
                !versions.every(v => /^[0-9]+$/.test(v)))
                throw new Error(`metadata.json does not describe ${uuid}`);
            console.log(Math.min(...versions.map(Number)));
        ' "$form/metadata.json" "$uuid" 2>&1); then
            fail "$form: $lowest"
            continue
        fi
        # GNOME Shell 45 and later import extensions as ES modules, older ones as scripts.
        if [ "$lowest" -ge 45 ]; then
            cp "$form/extension.js" "$scratch/$uuid.mjs"
            checked=$scratch/$uuid.mjs
            grep -q '^export default class ' "$checked" || fail "$form exports no default class"
        else
            checked=$form/extension.js
            grep -q '^function init()' "$checked" || fail "$form has no init()"
        fi
        node --check "$checked" || fail "$form/extension.js does not parse for GNOME $lowest"
        if command -v gnome-extensions >/dev/null; then
            gnome-extensions pack --force --out-dir "$scratch" "$form" ||
                fail "gnome-extensions cannot pack $form"
            [ -f "$scratch/$uuid.shell-extension.zip" ] || fail "no bundle for $uuid"
        fi
    done
done
[ "$forms" -eq $((2 * $#)) ] || fail "$forms forms in $*, not two in each"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "$forms forms of the extension parse and pack"
