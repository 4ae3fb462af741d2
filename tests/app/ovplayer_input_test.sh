#!/usr/bin/env bash
# Plays scripted input into the player on a copy of the demo tree, and refuses bad input scripts.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$demo" "$work/game"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

# A bad script stops the player before its first frame, with exit 2 and the reason.
expect_refused() {
  local file="$1" reason="$2" out rc
  out="$("$player" --root "$work/game" --frames 5 --dt 0.1 --input-script "$file" 2>&1)"
  rc=$?
  [ $rc -eq 2 ] || fail "$file: expected exit 2, got $rc: $out"
  grep -qF -- "ovplayer: --input-script: $reason" <<<"$out" || fail "$file: reason missing: $out"
  ! grep -q "quit after" <<<"$out" || fail "$file: the player ran frames: $out"
}
echo '{"frames": [{"frame": 1, "keys_down": ["Enter"]}]}' >"$work/name.json"
expect_refused "$work/name.json" "$work/name.json: frames[0]: keys_down[0]: unknown key name \"Enter\""
echo '{"frames": [{"frame": 3, "touches": [{"id": 0, "phase": "Moved", "x": 1, "y": 1}]}]}' >"$work/touch.json"
expect_refused "$work/touch.json" "$work/touch.json: frames[0]: touches[0]: finger 0 has not begun"
echo '{"frames": [' >"$work/cut.json"
expect_refused "$work/cut.json" "$work/cut.json: invalid JSON: "
expect_refused "$work/none.json" "cannot open input script \"$work/none.json\""
"$player" --root "$work/game" --input-script >/dev/null 2>&1; [ $? -eq 2 ] || fail "--input-script without a file should exit 2"

# A good script: keys held across frames, clicks and a drag at the screen's centre over the
# demo's first dialog, a touch tap, axes; the client runs on into its main loop.
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 100, "keys_down": ["W", 97], "axes": {"Horizontal": -1, "Mouse ScrollWheel": 0.5}},
  {"frame": 120, "mouse": {"x": 640, "y": 360, "down": true}},
  {"frame": 121, "mouse": {"x": 700, "y": 300}},
  {"frame": 122, "mouse": {"up": true}},
  {"frame": 130, "mouse": {"x": 640, "y": 360, "down": true, "up": true}, "keys_up": ["W"]},
  {"frame": 140, "touches": [{"id": 0, "phase": "Began", "x": 640, "y": 360}]},
  {"frame": 141, "touches": [{"id": 0, "phase": "Ended", "x": 640, "y": 360}], "keys_up": ["A"]},
  {"frame": 5000, "keys_down": ["Escape"]}
]}
JSON
out="$("$player" --root "$work/game" --frames 200 --dt 0.033333 --input-script "$work/input.json" 2>&1)" ||
  fail "run with an input script exited $?: $out"
grep -q "quit after 200 frames in boot state 5" <<<"$out" || fail "the scripted run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
if grep -q "threw" <<<"$out" || grep -q "threw" "${logs[0]}"; then
  fail "a frame step threw: $(grep -h threw - "${logs[0]}" <<<"$out")"
fi
"$player" --help | grep -q -- "--input-script" || fail "--help lacks --input-script"
echo "ovplayer input tests passed"
