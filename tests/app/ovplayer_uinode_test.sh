#!/usr/bin/env bash
# Clicks the demo's button through an input script: the start script registered for its clicks,
# so the event hook and the registered function both log, once per click.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$demo" "$work/game"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

# The button sits in the middle of the 1280x720 screen; one click by the mouse, one by a finger,
# and a press beside the button that clicks nothing.
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 150, "mouse": {"x": 640, "y": 360, "down": true}},
  {"frame": 151, "mouse": {"up": true}},
  {"frame": 170, "touches": [{"id": 0, "phase": "Began", "x": 700, "y": 380}]},
  {"frame": 171, "touches": [{"id": 0, "phase": "Ended", "x": 700, "y": 380}]},
  {"frame": 180, "mouse": {"x": 40, "y": 40, "down": true, "up": true}}
]}
JSON
out="$("$player" --root "$work/game" --frames 200 --dt 0.033333 --input-script "$work/input.json" 2>&1)" ||
  fail "run exited $?: $out"
grep -q "quit after 200 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
grep -q "LUA: demo: uidemo.onInit" <<<"$log" || fail "the dialog did not start: $log"
[ "$(grep -c "LUA: demo: UI event uidemo/button 24" <<<"$log")" -eq 2 ] || fail "expected two hook calls: $log"
grep -q "LUA: demo: button clicked, 1 so far" <<<"$log" || fail "the first click did not reach the function: $log"
grep -q "LUA: demo: button clicked, 2 so far" <<<"$log" || fail "the second click did not reach the function: $log"
! grep -q "3 so far" <<<"$log" || fail "the press beside the button clicked it: $log"
# The hook comes before the function.
first_hook="$(grep -n "UI event uidemo/button 24" <<<"$log" | head -1 | cut -d: -f1)"
first_call="$(grep -n "button clicked, 1 so far" <<<"$log" | head -1 | cut -d: -f1)"
[ "$first_hook" -lt "$first_call" ] || fail "the function ran before the hook: $log"
if grep -q "threw\|ERROR: .*LUA" <<<"$log"; then fail "an event step failed: $log"; fi
echo "ovplayer UI node tests passed"
