#!/usr/bin/env bash
# The release player's error lines carry call stacks that name functions, files and lines: builds
# the release player (cheap with ccache), runs it on a packed copy of the demo tree, and checks
# the call stack of the "Set Network Disconnected! " line that quitting writes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$OV_ROOT/scripts/build.sh" release
player="$OV_ROOT/build/release/app/ovplayer"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "check-release-stacktrace: $*" >&2; exit 1; }

cp -r "$OV_ROOT/examples/demo" "$work/game"
bash "$OV_ROOT/scripts/pack-demo.sh" "$OV_ROOT/build/release/tools/ovbundle" "$work/game/Orvane/resource"
"$player" --root "$work/game" --frames 30 --dt 0.033333 --seed 1 >"$work/out.txt" 2>"$work/err.txt" \
  || fail "the release player exited $?: $(cat "$work/err.txt")"

# The frames follow the line, one "  at <function> (<file>:<line>)" each.
stack() {  # FILE
  awk '/Set Network Disconnected! / { on = 1; next } on && /^  at / { print; next } { on = 0 }' "$1"
}
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
for where in "$work/err.txt" "${logs[0]}"; do
  [ -f "$where" ] || fail "no log file written"
  frames="$(stack "$where")"
  [ -n "$frames" ] || fail "no call stack after the disconnected line in $where: $(cat "$where")"
  grep -Eq '^  at OVLuaNetwork::SetNetworkHandleType.* \(.*OVLuaNetwork\.cpp:[0-9]+\)$' <<<"$frames" \
    || fail "the call stack in $where does not name OVLuaNetwork with a file and line:
$frames"
done
echo "check-release-stacktrace: the release player's call stacks name functions, files and lines"
