#!/usr/bin/env bash
# The graphic-level widgets and the camera previews in the player: a copy of the demo whose dialog
# gains a decoration switch, an outlined text with a gradient, three actor previews (one without a
# camera), a 2D-character preview and a plain node; the actor model and two 2D models (whose runtime
# component this program does not know) are built here with ovbundle. The start script drives the
# graphic levels and the previews; an input script drags the first preview by 30 pixels; scene dumps
# show vertex counts, cameras and models. Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

copy_demo_with_sources
# The first preview at canvas (600, 0): screen (1040, 360) on the 1280 x 720 screen of a 1920 x 1080
# canvas. Each preview has its camera below it, the actor point under the camera.
preview() { # name, x, y, width, height, extra fields
  cat <<NODE
{"name": "$1", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [$2, $3], "sizeDelta": [$4, $5]}},
  {"type": "RawImage", "fields": {"raycastTarget": $([ "$1" = pa ] && echo true || echo false)}},
  {"type": "UIActor", "fields": {"actorPoint": "camera/point", "effectPoint": "camera/point"$6}}],
  "children": [{"name": "camera", "layer": 5, "components": [{"type": "Camera", "fields": {}}],
    "children": [{"name": "point", "layer": 5}]}]},
NODE
}
nodes="$(preview pa 600 0 300 600 "")
$(preview pb -600 0 600 300 "")
$(preview plow -600 300 300 300 ', "SelfGraphicLevel": 2')"'
 {"name": "pnocam", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}},
  {"type": "RawImage", "fields": {"raycastTarget": false}}, {"type": "UIActor", "fields": {}}]},
 {"name": "ctrl", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}},
  {"type": "UIGraphicControl", "fields": {"SelfGraphicLevel": 2, "deactiveObjects": ["deco"]}}],
  "children": [{"name": "deco", "layer": 5, "components": [{"type": "RectTransform", "fields": {}}]}]},
 {"name": "otext", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [0, -400], "sizeDelta": [400, 60]}},
  {"type": "Text", "fields": {"text": "ab", "fontSize": 20, "raycastTarget": false}},
  {"type": "UIShaderGradient", "fields": {"SelfGraphicLevel": 2}},
  {"type": "UIShaderOutline", "fields": {"SelfGraphicLevel": 2, "OutlineXY": 2}}]},
 {"name": "live", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [0, 400], "sizeDelta": [100, 100]}},
  {"type": "RawImage", "fields": {"raycastTarget": false}}, {"type": "UILive2D", "fields": {}}]},
 {"name": "plain", "layer": 5, "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}]},'
awk -v nodes="$nodes" '!done && /"children": \[/ { print; print nodes; done = 1; next } { print }' "$manifest" >"$manifest.new" &&
  mv "$manifest.new" "$manifest"
resource="$work/game/Orvane/resource"
bash "$work/scripts/pack-demo.sh" "$bundler" "$resource" || fail "cannot pack the demo's bundles"

mkdir -p "$work/src/m" "$resource/actor" "$resource/live"
cat >"$work/src/m/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "m", "root": {"name": "m", "children": [{"name": "Bip01"}]}}]}
JSON
"$bundler" pack "$work/src/m" "$resource/actor/m.bundle" >/dev/null || fail "cannot pack actor/m.bundle"
for name in a b; do
  mkdir -p "$work/src/$name"
  cat >"$work/src/$name/manifest.json" <<JSON
{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "$name", "root": {"name": "$name", "components": [
     {"type": "CubismModel", "fields": {"moc": "$name"}}], "children": [{"name": "part"}]}}]}
JSON
  "$bundler" pack "$work/src/$name" "$resource/live/$name.bundle" >/dev/null || fail "cannot pack live/$name.bundle"
done

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the graphic-level test.
local demoUpdate = OVGameClient.update
local function N(name) return CS_GetUIDlg("uidemo"):GetUIObject(name) end
local graphicInit = uidemo.onInit
function uidemo.onInit()
    graphicInit()
    N("pa"):SetActorModel("actor/m.bundle")
    N("pb"):SetActorModel("actor/m.bundle")
    N("plain"):CacheLiveModel("live/b.bundle")
    N("live"):SetLiveModel("live/a.bundle")
    N("live"):SetLiveScale(2, true)
end
function OVGameClient.update(gameTime)
    demoUpdate(gameTime)
    local u = OVGameClient.updates
    if u == 60 then
        print("demo: deco before " .. tostring(CS_GetUIDlg("uidemo"):GetUIObjectByPath("ctrl/deco"):IsActive()))
        CS_SetUIGraphicLevel(1)
        print("demo: deco at 1 " .. tostring(CS_GetUIDlg("uidemo"):GetUIObjectByPath("ctrl/deco"):IsActive()))
    elseif u == 80 then
        CS_SetUIGraphicLevel(2)
        print("demo: deco at 2 " .. tostring(CS_GetUIDlg("uidemo"):GetUIObjectByPath("ctrl/deco"):IsActive()))
        CS_SetUIActorGraphic(1)
        N("plow"):SetActive(false)
        N("plow"):SetActive(true)
    elseif u == 100 then
        -- The cached model arrived long ago: taking it over loads nothing more.
        N("live"):SetLiveModel("live/b.bundle")
    elseif u == 110 then
        N("plain"):CacheLiveModel("live/a.bundle")
    elseif u == 150 then
        N("plain"):ClearCachedLiveModel()
    end
end
LUA

# The script counts its updates from the main loop, some 14 frames after the start.
# The drag: a press on the first preview and a move of +30 pixels, then the lift.
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 155, "touches": [{"id": 0, "phase": "Began", "x": 1040, "y": 360}]},
  {"frame": 156, "touches": [{"id": 0, "phase": "Moved", "x": 1070, "y": 360}]},
  {"frame": 157, "touches": [{"id": 0, "phase": "Ended", "x": 1070, "y": 360}]}
]}
JSON
out="$(cd "$work/game" && "$player" --root . --frames 200 --dt 0.033333 --input-script "$work/input.json" \
         --scene-dump 55:base.json --scene-dump 85:low.json --scene-dump 110:restored.json \
         --scene-dump 150:cached.json --scene-dump 190:late.json 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 200 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
if grep -Eq "LuaScriptError|threw|Exception|Load Model" <<<"$log"; then fail "errors: $log"; fi
grep -qF "UIActor error no camera or rawimage" <<<"$log" || fail "no error line for the preview without camera: $log"
grep -qF "LUA: demo: deco before true" <<<"$log" || fail "the decoration was off at the start: $log"
grep -qF "LUA: demo: deco at 1 false" <<<"$log" || fail "level 1 kept the decoration: $log"
grep -qF "LUA: demo: deco at 2 true" <<<"$log" || fail "level 2 did not bring the decoration back: $log"
[ "$(grep -c "'CubismModel'.*not registered" <<<"$log")" = 1 ] || fail "the 2D runtime's type is not logged once: $log"

cd "$work/game"
python3 - <<'PY' || fail "the dumps are not as expected"
import json

def objects(name):
    dump = json.load(open(name))
    return {o["path"]: o for s in dump["scenes"] for o in s["objects"]}

def find(objs, suffix):
    hits = [o for p, o in objs.items() if p.endswith(suffix)]
    assert hits, (suffix, [p for p in objs if "uidemo" in p][:40])
    return hits[0]

def comp(obj, kind):
    for c in obj["components"]:
        if c["type"] == kind:
            return c["fields"]
    raise AssertionError((obj["path"], kind, [c["type"] for c in obj["components"]]))

def verts(objs):
    return comp(find(objs, "uidemo/otext"), "CanvasRenderer")["vertexCount"]

base, low, restored, cached, late = (objects(n) for n in
                                     ("base.json", "low.json", "restored.json", "cached.json", "late.json"))
# Two glyphs: 24 vertices with the outline, half of them at level 1, all again at level 2.
assert verts(base) == 24, verts(base)
assert verts(low) == 12, verts(low)
assert verts(restored) == 24, verts(restored)

# Two previews started one after the other: cameras 100 apart in depth; the 300 x 600 one crops.
pa, pb = find(base, "uidemo/pa/camera"), find(base, "uidemo/pb/camera")
assert abs(pa["position"][2] - find(base, "uidemo/pa")["position"][2]) < 1e-3, pa["position"]
assert abs((pb["position"][2] - find(base, "uidemo/pb")["position"][2]) - 100) < 1e-2, pb["position"]
assert comp(find(base, "uidemo/pa"), "RawImage")["uvRect"] == [0.25, 0, 0.5, 1]
cam = comp(pa, "Camera")
assert cam["enabled"] is False and cam["renderCount"] > 0 and cam["lastRenderFog"] is False, cam
full = cam["targetTextureSize"]
# After "CS_SetUIActorGraphic"(1) the level-2 preview borrows a half-size texture.
assert comp(find(base, "uidemo/plow/camera"), "Camera")["targetTextureSize"] == full, full
half = comp(find(restored, "uidemo/plow/camera"), "Camera")["targetTextureSize"]
assert half == [full[0] // 2, full[1] // 2], (half, full)
assert not any(p.endswith("uidemo/pnocam") and any(c["type"] == "UIActor" for c in o["components"])
               for p, o in base.items())

# The drag of +30 pixels turned the model from yaw 180 to 150 (local rotation about y).
import math
def yaw(q):
    x, y, z, w = q
    return math.degrees(2 * math.atan2(y, w)) % 360
before = find(cached, "uidemo/pa/camera/point/m(Clone)") if any(p.endswith("pa/camera/point/m(Clone)") for p in cached) \
    else find(cached, "uidemo/pa/camera/point/m")
after = late[before["path"]]
rot_before = comp(before, "Transform")["localRotation"]
rot_after = comp(after, "Transform")["localRotation"]
assert abs(yaw(rot_before) - 180) < 1e-2, rot_before
assert abs(yaw(rot_after) - 150) < 1e-2, rot_after

# The 2D model on layer 23 under a LiveCamera at (-10, -10, 0), scaled (-2, 2, 1).
cams = [o for p, o in base.items() if p == "LiveCamera"]
assert len(cams) == 1 and cams[0]["position"] == [-10, -10, 0] and cams[0]["layer"] == 23, cams
model = [o for p, o in base.items() if p.startswith("LiveCamera/") and p.count("/") == 1]
assert len(model) == 1 and model[0]["layer"] == 23, model
assert comp(model[0], "Transform")["localScale"] == [-2, 2, 1], model[0]
assert any(c["type"] == "CubismModel" and c["fields"].get("inert") for c in model[0]["components"])
# The cached b: hidden on layer 18 until taken over, then under the camera; a took its place in the
# cache, and clearing it destroyed it.
hidden = [o for p, o in base.items() if p.startswith("b") and "/" not in p]
assert len(hidden) == 1 and hidden[0]["layer"] == 18, [p for p in base if "/" not in p]
staged = [o for p, o in cached.items() if p.startswith("LiveCamera/b") and p.count("/") == 1]
assert len(staged) == 1 and staged[0]["layer"] == 23, [p for p in cached if p.startswith("LiveCamera")]
assert not [p for p in cached if p.startswith("b") and "/" not in p], "b stayed in the cache"
assert [p for p in cached if p.startswith("a") and "/" not in p], "a is not cached"
assert not [p for p in late if p.startswith("a") and "/" not in p], "the cleared model is still there"
PY
echo "ovplayer graphic-level and preview tests passed"
