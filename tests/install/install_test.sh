#!/bin/sh
# Installs the build into a temporary prefix and plays the installed runner
# headless. Usage: install_test.sh BUILD_DIR
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install_test: $*" >&2; exit 1; }
[ -x "$prefix/bin/runner" ] || fail "no bin/runner"
[ -f "$prefix/share/applications/runner.desktop" ] || fail "no desktop file"
grep -q '^Exec=runner$' "$prefix/share/applications/runner.desktop" || fail "desktop file runs no runner"
[ -f "$prefix/share/icons/hicolor/scalable/apps/runner.svg" ] || fail "no icon"
[ -f "$prefix/share/runner/content/ui/canvas.json" ] || fail "no content"
"$prefix/bin/runner" --version | grep -q '^runner [0-9]' || fail "--version"
# The installed content is good, and the installed runner plays it headless.
"$prefix/bin/runner" --check "$prefix/share/runner/content" >/dev/null 2>&1 || fail "--check of the installed content"
out="$("$prefix/bin/runner" --headless --frames 30 --data-dir "$prefix/data")" || fail "headless run"
echo "$out" | grep -q 'ALL systems handled' || fail "the installed runner did not start: $out"
[ -f "$prefix/data/data.pv" ] || fail "no save file"
echo "install_test: installed and played under $prefix"
