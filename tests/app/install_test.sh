#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program, its resources (source and generated), the
# desktop entry and the icon land where a desktop looks for them, and a program in the installed
# bin folder finds its resources there, not in the build tree.
# Arguments: the build folder, the resource probe, a generated resource "name type".
set -euo pipefail
build="$1"
probe="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR

fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/scriblo share/applications/scriblo.desktop share/icons/hicolor/scalable/apps/scriblo.svg \
            share/scriblo/resources/Filters.plist share/scriblo/resources/RemoteConfigDefaults.plist \
            share/scriblo/resources/config.default.json; do
    [[ -f "$prefix/$file" ]] || fail "$file was not installed"
done
[[ -x "$prefix/bin/scriblo" ]] || fail "the program is not executable"

desktop="$prefix/share/applications/scriblo.desktop"
grep -q '^Exec=scriblo %U$' "$desktop" || fail "the entry does not pass URLs and files"
grep -q '^MimeType=.*image/png;' "$desktop" || fail "the entry takes no pictures"
grep -q '^MimeType=.*x-scheme-handler/scriblo;' "$desktop" || fail "the entry does not handle scriblo: URLs"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi

cp "$probe" "$prefix/bin/"
found="$("$prefix/bin/$(basename "$probe")" Filters plist)" || fail "Filters.plist not found when installed"
[[ "$found" == "$prefix/share/scriblo/resources/Filters.plist" ]] || fail "Filters.plist found at $found"
generated="$(cd "$build/resources" && find . -type f -name '*.png' -print -quit)"
if [[ -n "$generated" ]]; then
    name="$(basename "$generated" .png)"
    found="$("$prefix/bin/$(basename "$probe")" "$name" png)" || fail "$name.png not found when installed"
    [[ "$found" == "$prefix/share/scriblo/resources/"* ]] || fail "$name.png found at $found"
fi
echo "1 passed, 0 failed"
