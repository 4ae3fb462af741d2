#!/usr/bin/env bash
# A skill stick and a trailing health bar in a dialog, in the player: a copy of the demo whose
# dialog gains a skill stick (its functions log) and a slider with a trailing bar; an input script
# drags the stick and, 0.2 s after the release, presses it again; the script drops the bar from
# 1.0 to 0.6 at frame 200 and the scene dumps show the trail. Arguments: the ovplayer binary, the
# demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

copy_demo_with_sources
# The stick at canvas (-600, -300): screen (240, 160) on the 1280 x 720 screen of a 1920 x 1080 canvas.
nodes='{"name": "skill", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [-600, -300], "sizeDelta": [300, 300]}},
  {"type": "Image", "fields": {}},
  {"type": "UISkillstick", "fields": {"JoystickBase": "base", "Stick": "base/stick", "TouchZone": "",
    "SnapsToFinger": false, "LuaPointerDownFunc": "skilltest.down", "LuaPointerDragFunc": "skilltest.drag",
    "LuaPointerUpFunc": "skilltest.up", "LuaPointerUpCancelFunc": "skilltest.cancel"}}],
  "children": [{"name": "base", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [240, 240]}}, {"type": "Image", "fields": {"raycastTarget": false}}],
    "children": [{"name": "stick", "layer": 5, "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [120, 120]}},
      {"type": "Image", "fields": {"raycastTarget": false}}]}]}]},
 {"name": "hp", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [500, -300], "sizeDelta": [300, 30]}},
  {"type": "Slider", "fields": {"value": 1}},
  {"type": "UIHPBar", "fields": {"m_animeImage": "trail"}}],
  "children": [{"name": "trail", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [300, 30]}},
    {"type": "Image", "fields": {"type": 3, "raycastTarget": false}}]}]},'
awk -v nodes="$nodes" '!done && /"children": \[/ { print; print nodes; done = 1; next } { print }' "$manifest" >"$manifest.new" &&
  mv "$manifest.new" "$manifest"
resource="$work/game/Orvane/resource"
bash "$work/scripts/pack-demo.sh" "$bundler" "$resource" || fail "cannot pack the demo's bundles"
cat "$here/uisticks/ovgameclient.lua" >>"$work/game/gameconfig/lua/ovgameclient.lua"

# Frames 150 to 154: press, drag up by 40 pixels (half the range), then out of the node and lift;
# frames 160 to 162 (0.2 s after the lift): a press that must log nothing, lifted away from it.
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 150, "touches": [{"id": 0, "phase": "Began", "x": 240, "y": 160}]},
  {"frame": 151, "touches": [{"id": 0, "phase": "Moved", "x": 240, "y": 200}]},
  {"frame": 152, "touches": [{"id": 0, "phase": "Moved", "x": 700, "y": 600}]},
  {"frame": 154, "touches": [{"id": 0, "phase": "Ended", "x": 700, "y": 600}]},
  {"frame": 160, "touches": [{"id": 1, "phase": "Began", "x": 240, "y": 160}]},
  {"frame": 161, "touches": [{"id": 1, "phase": "Moved", "x": 700, "y": 600}]},
  {"frame": 162, "touches": [{"id": 1, "phase": "Ended", "x": 700, "y": 600}]}
]}
JSON
out="$(cd "$work/game" && "$player" --root . --frames 240 --dt 0.033333 --input-script "$work/input.json" \
         --scene-dump 212:early.json --scene-dump 230:late.json 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 240 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
! grep -Eq "LuaScriptError|Exception|threw" "${logs[0]}" || fail "errors: $(grep -E "LuaScriptError|Exception|threw" "${logs[0]}")"
log="$(grep "LUA: st: " "${logs[0]}" | sed 's/^.*LUA: st: //')"
grep -Eq "^[0-9]+ ready" <<<"$log" || fail "the stick was not set up: $log"
grep -Eq "^15[0-4] down 7 " <<<"$log" || fail "no down call: $log"
grep -Eq "^15[0-4] drag 7 .* 0\.50$" <<<"$log" || fail "no half-range drag: $log"
grep -Eq "^15[0-4] up 7 " <<<"$log" || fail "no up call: $log"
! grep -Eq "^1(5[5-9]|6[0-9]) " <<<"$log" || fail "the press 0.2 s after the release logged: $log"
grep -q "^200 slider 0.60" <<<"$log" || fail "the bar did not drop: $log"

python3 - "$work/game/early.json" "$work/game/late.json" <<'PY' || fail "the trail in the dumps"
import json, sys
def fill(path):
    for scene in json.load(open(path))["scenes"]:
        for o in scene["objects"]:
            if o["path"].endswith("uidemo/hp/trail"):
                for c in o["components"]:
                    if c["type"] == "Image":
                        return c["fields"]["fillAmount"]
    raise SystemExit("no trail in %s" % path)
a, b = fill(sys.argv[1]), fill(sys.argv[2])
assert abs(a - 1.0) < 0.01, "at 0.4 s the trail shows %s" % a
assert abs(b - 0.8) < 0.01, "at 1.0 s the trail shows %s" % b
PY
echo "ovplayer skill stick and health bar tests passed"
