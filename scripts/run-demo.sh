#!/usr/bin/env bash
# Plays the demo story once: a fresh copy of the demo tree (examples/demo) in RUN_DIR, its
# bundles packed there from examples/demo-src, then ovplayer on it with the demo's input script
# (examples/demo/demo-input.json), a fixed frame time and seed (two runs print the same lines),
# and a scene dump after the last frame. Prints the story's lines from the log, where the dump
# and the log are, and exits with ovplayer's code, or 1 when the story did not reach its end.
# Everything it writes is inside RUN_DIR. scripts/demo.sh runs it on the release build; the
# test tests/app/ovplayer_demo_test.sh runs it on the test build's player.
#   scripts/run-demo.sh OVPLAYER OVBUNDLE RUN_DIR [OVPLAYER_OPTION...]
set -uo pipefail
if [ $# -lt 3 ]; then
  echo "usage: scripts/run-demo.sh OVPLAYER OVBUNDLE RUN_DIR [OVPLAYER_OPTION...]" >&2
  exit 2
fi
player="$1"
bundler="$2"
run="$3"
shift 3
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The story takes about 530 frames of 1/30 s and then quits the game itself; the limit only ends
# a story that got stuck.
frames="${OV_DEMO_FRAMES:-900}"
seed="${OV_DEMO_SEED:-62}"

rm -rf "$run"
mkdir -p "$(dirname "$run")"
cp -r "$root/examples/demo" "$run" || exit 1
# The packer's scratch copies stay inside the run folder too.
mkdir -p "$run/.pack"
TMPDIR="$run/.pack" bash "$root/scripts/pack-demo.sh" "$bundler" "$run/Orvane/resource" || {
  echo "run-demo.sh: cannot pack the demo's bundles" >&2
  exit 1
}
rm -rf "$run/.pack"

dump="$run/scene-end.json"
"$player" --root "$run" --frames "$frames" --dt 0.033333 --seed "$seed" --input-script "$run/demo-input.json" \
  --scene-dump "end:$dump" "$@"
code=$?
logs=("$run"/Orvane/resource/tempdata/ovgame*.log)
log="${logs[0]}"
if [ ! -f "$log" ]; then
  echo "run-demo.sh: ovplayer wrote no log (exit $code)" >&2
  exit $(( code == 0 ? 1 : code ))
fi
echo "--- the story (the start script's lines of the log):"
sed -n 's/^.*: INFO: LUA: \(demo: .*\)$/\1/p' "$log"
echo "--- the scene after the last frame: $dump"
echo "--- the log: $log"
[ $code -eq 0 ] || exit $code
grep -q "LUA: demo: the story is over" "$log" || {
  echo "run-demo.sh: the story did not reach its end within $frames frames" >&2
  exit 1
}
exit 0
