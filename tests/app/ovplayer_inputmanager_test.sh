#!/usr/bin/env bash
# The input manager in the player: the start script (tests/app/inputmanager) shows the demo's
# dialog, turns the camera to yaw 0 and changes to the demo's yard with its ground collider on
# layer 8; the input script holds W and A, taps the ground with a finger, clicks the dialog's
# button with the mouse and presses Escape. Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/inputmanager/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"
# The demo's yard, its ground collider on layer 8 (the layer world taps hit) in a copy.
pack_demo_copy scene/yard.bundle manifest.json '
ground = next(r for r in d["scenes"][0]["roots"] if r["name"] == "Ground")
ground["layer"] = 8'

cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 160, "keys_down": ["W", "A"]},
  {"frame": 170, "keys_up": ["W", "A"]},
  {"frame": 180, "touches": [{"id": 0, "phase": "Began", "x": 200, "y": 150}]},
  {"frame": 181, "touches": [{"id": 0, "phase": "Ended", "x": 200, "y": 150}]},
  {"frame": 190, "mouse": {"x": 640, "y": 360, "down": true}},
  {"frame": 191, "mouse": {"up": true}},
  {"frame": 200, "keys_down": ["Escape"]},
  {"frame": 201, "keys_up": ["Escape"]}
]}
JSON
out="$(cd "$work/game" && "$player" --root . --frames 220 --dt 0.033333 --local-player 12,0,12 \
         --input-script "$work/input.json" 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 220 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
! grep -Eq "LuaScriptError|Exception|threw" "${logs[0]}" || fail "errors: $(grep -E "LuaScriptError|Exception|threw" "${logs[0]}")"
log="$(grep "LUA: im: " "${logs[0]}" | sed 's/^.*LUA: im: //')"
grep -q "onSceneLoadFinish yard" <<<"$log" || fail "the yard did not load: $log"

# W and A held over frames 160 to 169: the move notice with true every frame, and the stick's
# world direction up-left of a camera at yaw 0.
moving="$(grep -E "^[0-9]+ onKeyboardMove true" <<<"$log")"
[ "$(wc -l <<<"$moving")" -eq 10 ] || fail "expected 10 moving frames: $moving"
[ "$(cut -d' ' -f1 <<<"$moving" | tr '\n' ' ')" = "160 161 162 163 164 165 166 167 168 169 " ] ||
  fail "moving frames: $moving"
grep -vq " true -0.7071 0.7071$" <<<"$moving" && fail "stick direction: $moving"
! grep -qE "^1[0-5][0-9] onKeyboardMove true" <<<"$log" || fail "moving before the keys went down"
grep -q "^150 onKeyboardMove false" <<<"$log" || fail "no move notice every frame before the keys: $log"
# Releasing both: one stop, in the release frame, and the notice reads false again.
stops="$(grep "onKeyboardStop" <<<"$log")"
[ "$stops" = "170 onKeyboardStop " ] || fail "stop notices: $stops"
grep -q "^170 onKeyboardMove false" <<<"$log" || fail "no false move notice after the release"

# The ground tap: the world click (no actor, on the ground's top, at the finger's pixels), the
# empty notice, the screen notice, in that order in the lift frame, and nothing else.
tap="$(grep -E "^181 " <<<"$log" | grep -v onKeyboardMove)"
[ "$(wc -l <<<"$tap")" -eq 3 ] || fail "ground tap: $tap"
read -r _ name id hx hy hz sx sy <<<"$(sed -n 1p <<<"$tap")"
[ "$name" = onGameWorldClick ] && [ "$id" = "0.0000" ] || fail "ground tap: $tap"
awk -v y="$hy" 'BEGIN { exit !(y > -0.01 && y < 0.01) }' || fail "the hit is not on the ground's top: $tap"
[ "$sx $sy" = "200.0000 150.0000" ] || fail "the click's screen point: $tap"
[ "$(sed -n 2p <<<"$tap")" = "181 onClickEmpty " ] || fail "ground tap: $tap"
sed -n 3p <<<"$tap" | grep -q "^181 onScreenClick " || fail "ground tap: $tap"
grep -E "^18[0-9] " <<<"$log" | grep -v onKeyboardMove | grep -vq "^181 " && fail "more around the ground tap: $log"

# The button: only the finger notices, with the button's path and its interactable flag.
button="$(grep -E "^19[0-9] " <<<"$log" | grep -v onKeyboardMove)"
[ "$(wc -l <<<"$button")" -eq 2 ] || fail "button tap: $button"
grep -q "^190 onUITouchEvent uidemo/button .* true$" <<<"$button" || fail "button down: $button"
[ "$(sed -n 2p <<<"$button")" = "191 onTouchUp uidemo/button" ] || fail "button up: $button"

# Escape released.
[ "$(grep -E "^20[0-9] " <<<"$log" | grep -v onKeyboardMove)" = "201 closeDialogByBack " ] ||
  fail "escape: $(grep -E "^20[0-9] " <<<"$log")"
echo "ovplayer input manager tests passed"
