#!/bin/sh
# Installs the build into a temporary prefix, then configures, builds and runs
# examples/tally against that prefix alone, as another project would use the
# library. Checks that the program, which asks for events and variables only,
# links none of the engine, physics, rendering, audio or window libraries.
# Usage: consumer_test.sh BUILD_DIR SOURCE_DIR [FLAGS]  (FLAGS: compiler and
# linker flags the library was built with, such as the sanitizers')
set -eu
build="$1"
source="$2"
flags="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "consumer_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ -f "$work/prefix/lib/cmake/Runner/RunnerConfig.cmake" ] || fail "no package file"
[ -f "$work/prefix/include/runner/framework/variables/typed_variables.h" ] || fail "no headers"

cmake -S "$source/examples/tally" -B "$work/tally" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure against the prefix"; }
cmake --build "$work/tally" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "build"; }

link="$(ninja -C "$work/tally" -t commands tally | tail -n 1)"
for heavy in platform_engine platform_physics platform_render platform_audio platform_app \
             platform_ui Bullet openal SDL2 epoxy GL; do
  case "$link" in *"$heavy"*) fail "tally links $heavy: $link" ;; esac
done

out="$("$work/tally/tally")" || fail "tally exited $?"
[ "$out" = "$(printf 'Score 10\nScore 20\nScore 30')" ] || fail "tally printed: $out"
"$work/tally/tally" --schema | grep -q '"IntVariable"' || fail "--schema names no IntVariable"
printf '{"assets": [{"type": "IntVariabel", "name": "Score"}]}' >"$work/bad.json"
status=0
err="$("$work/tally/tally" "$work/bad.json" 2>&1)" || status=$?
[ "$status" = 2 ] || fail "bad content gave status $status"
echo "$err" | grep -q 'did you mean "IntVariable"' || fail "bad content said: $err"
echo "consumer_test: tally built against $work/prefix and ran"
