#!/usr/bin/env bash
# The pub in the player, on data this test builds: "pub/pub.bundle" (a camera under an inactive
# pivot with a 2 s clip "open", a listener, the light-map component on the root "pub"),
# "actor/pub_Lightmap.bundle" with "Lightmap-0_comp_light" and an actor model with a root
# collider. The start script prepares the pub with actor 5 and reports one "OVPub.prepared" once
# the model and the light maps are in, a second one at once for the same path; two handles of id
# 5 move one actor; the camera stands shifted by the pub's position; its clips answer. Entered,
# the dump shows the rig camera off, the pub camera on, fog off and the pub's light map; a tap at the
# screen centre picks actor 5 ("OVPub.onScreenClick"(5)); an effect played on its handle stands
# at actor 5. Leaving restores all; a missing template is logged and the pub stays loading.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"
res="$work/game/Orvane/resource"

cp -r "$demo" "$work/game"
cp "$here/pub/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

pack() {  # pack FILE SOURCE-NAME OBJECTS-JSON
  mkdir -p "$work/src/$2" "$(dirname "$res/$1")"
  printf '{"format": "ovbundle", "version": 1, "objects": [%s]}\n' "$3" >"$work/src/$2/manifest.json"
  "$bundler" pack "$work/src/$2" "$res/$1" >/dev/null || fail "cannot pack $1"
}
pack pub/pub.bundle pub '{"type": "prefab", "name": "pub", "root": {"name": "pub",
  "components": [{"type": "OVLightMapExporter", "fields": {"mode": 0}}],
  "children": [{"name": "pivot", "active": false, "children": [{"name": "pubcam", "position": [0, 1, -10],
                 "components": [{"type": "Camera", "fields": {}},
                                {"type": "Animation", "fields": {"clips": [{"$ref": "open"}], "playAutomatically": false}}]}]},
               {"name": "ears", "components": [{"type": "AudioListener", "fields": {}}]}]}},
  {"type": "animation", "name": "open", "length": 2, "wrapMode": "Once"}'
pack actor/pub_Lightmap.bundle pub_Lightmap '{"type": "texture", "name": "Lightmap-0_comp_light", "width": 2, "height": 2}'
pack actor/pubman.bundle pubman '{"type": "prefab", "name": "pubman", "root": {"name": "pubman",
  "components": [{"type": "Animation", "fields": {"clips": [{"$ref": "idle"}], "playAutomatically": false}},
                 {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 1, 0]}}],
  "children": [{"name": "hat"}]}},
  {"type": "animation", "name": "idle", "length": 0.5, "wrapMode": "Loop"}'
pack effect/pubfx.bundle pubfx '{"type": "prefab", "name": "pubfx", "root": {"name": "pubfx"}}'

cat >"$work/game/gameconfig/oveffect.cfg" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<EffectConfig>
  <Effect><ID>801</ID><Life>0</Life><Instance><Type>Stand</Type><Path>effect/pubfx.bundle</Path></Instance></Effect>
</EffectConfig>
XML
# A tap at the screen centre, where the pub camera looks at actor 5.
cat >"$work/tap.json" <<'JSON'
{"frames": [{"frame": 160, "touches": [{"id": 0, "phase": "Began", "x": 640, "y": 360}]},
            {"frame": 161, "touches": [{"id": 0, "phase": "Ended", "x": 640, "y": 360}]}]}
JSON

frames=210
out="$("$player" --root "$work/game" --frames $frames --dt 0.033333 --seed 1 --input-script "$work/tap.json" \
        --scene-dump "145:$work/before.json" --scene-dump "155:$work/in.json" --scene-dump "180:$work/fx.json" --scene-dump "186:$work/out.json" 2>&1)" ||
  fail "run exited $?: $out"
grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$res"/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file"
log="${logs[0]}"
grep "LUA: pub:" "$log"
! grep -Eq "LuaScriptError|Exception|threw" "$log" || fail "script errors: $(grep -E "LuaScriptError|Exception|threw" "$log")"
value_of() { grep -m1 "LUA: pub: $1 " "$log" | sed "s/.*LUA: pub: $1 //"; }

[ "$(value_of "campos before")" = "0,0,0" ] || fail "camera before loading: $(value_of "campos before")"
[ "$(value_of "clip before")" = "false,0" ] || fail "a clip before loading: $(value_of "clip before")"
[ "$(value_of loading | cut -d, -f1)" = "true" ] || fail "not loading after the prepare: $(value_of loading)"
[ "$(grep -c "LUA: pub: prepared " "$log")" = "2" ] || fail "prepared calls: $(grep "LUA: pub: prepared " "$log")"
prepared_at() { grep -m1 "LUA: pub: prepared $1," "$log" | sed "s/.*LUA: pub: prepared $1,//"; }
first="$(prepared_at 1)"
[ "$first" -gt "$(value_of loading | cut -d, -f2)" ] || fail "prepared in the frame of the prepare"
again="$(value_of again)"
second="$(prepared_at 2)"
[ -n "$again" ] && [ $((second - again)) -ge 0 ] && [ $((second - again)) -le 1 ] ||
  fail "the second prepare of the path reported at $second, prepared at $again"
[ "$(value_of handles)" = "102,100,100,100" ] || fail "two handles of one actor: $(value_of handles)"
[ "$(value_of "campos after")" = "100,1,90" ] || fail "the camera pose: $(value_of "campos after")"
[ "$(value_of "clip open")" = "true,2" ] || fail "clip open: $(value_of "clip open")"
[ "$(value_of "clip nope")" = "false,0" ] || fail "clip nope: $(value_of "clip nope")"

grep -q "OVPub.OnScreenClick (640.0, 360.0)" "$log" || fail "no tap line"
grep -q "OVPub.OnScreenClick Camera pubcam" "$log" || fail "no camera line"
grep -q "OVPub.OnScreenClick Raycast Success pubman" "$log" || fail "no hit line"
grep -q "OVPub.OnScreenClick Raycast Find Actor 5" "$log" || fail "no actor line"
[ "$(value_of click | cut -d, -f1)" = "5" ] || fail "the scripts heard: $(value_of click)"
[ "$(value_of effect | cut -d, -f1)" -gt 0 ] || fail "the effect did not play: $(value_of effect)"

grep -q "Load Pub Model pub/none.bundle failed!" "$log" || fail "no failure line for the missing template"
[ "$(value_of "loading none")" = "true,2" ] || fail "after the missing template: $(value_of "loading none")"

python3 - "$work" <<'PY' || fail "the dumps do not show the pub as expected"
import json, sys
work = sys.argv[1]
def load(name):
    return json.load(open(f"{work}/{name}.json"))
def objects(dump):
    return [o for s in dump["scenes"] for o in s["objects"]]
def camera(dump, name):
    for o in objects(dump):
        if o["path"].split("/")[-1] == name:
            for c in o["components"]:
                if c["type"] == "Camera":
                    return c["fields"]["enabled"]
    raise AssertionError(f"no camera {name}")
near = lambda a, b: abs(a - b) < 1e-3

before, inside, fx, outside = load("before"), load("in"), load("fx"), load("out")
assert camera(before, "MainCamera") is True and camera(before, "pubcam") is False
assert camera(inside, "MainCamera") is False, "the rig camera is on in the pub"
assert camera(inside, "pubcam") is True, "the pub camera is off in the pub"
maps = inside["lightmapSettings"]["lightmaps"]
assert maps and maps[0]["color"] == "Lightmap-0_comp_light", maps
assert inside["fog"]["on"] is False, inside["fog"]

effects = [o for o in objects(fx) if o["path"].split("/")[-1] == "pubfx(Clone)" and o["activeInHierarchy"]]
assert len(effects) == 1, "no effect object"
p = effects[0]["position"]
assert near(p[0], 100) and near(p[2], 100), p

assert camera(outside, "MainCamera") is True, "the rig camera stays off"
assert camera(outside, "pubcam") is False, "the pub camera stays on"
assert outside["lightmapSettings"] == before["lightmapSettings"], (before["lightmapSettings"], outside["lightmapSettings"])
assert outside["fog"] == before["fog"], (before["fog"], outside["fog"])
PY
echo "ovplayer pub tests passed"
