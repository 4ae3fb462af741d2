#!/usr/bin/env bash
# Occluders, billboards and post-processing in the player, in the demo's yard with a layer-8 wall
# between the rig's camera and the point the local player walks to, a billboard, and the three
# "miscellaneous/" post-processing bundles. The scene dumps show the wall at "_Alpha" 0.5 on its
# "_Alpha" twin 0.25 s after the fade began, the billboard facing the camera, the global volume
# and the rig camera's layer after the switch-on (the load reported as running), depth of field
# made inactive by the scripts, and nothing left 6 s after the switch-off.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/artpost/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# The demo's yard with the occluder and the billboard added in a copy.
export extra='{"objects": [{"type": "material", "name": "wallmat", "shader": "Custom/Scene/Diffuse"}],
  "roots": [
    {"name": "wall", "layer": 8, "position": [0, 2.5, -2], "components": [
      {"type": "BoxCollider", "fields": {"size": [3, 5, 0.5]}},
      {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "wallmat"}]}},
      {"type": "OVAutoHideObject"}]},
    {"name": "board", "position": [6, 1, 6], "components": [{"type": "OVBillBoard"}]}]}'
pack_demo_copy scene/yard.bundle manifest.json '
e = json.loads(os.environ["extra"])
d.setdefault("objects", []).extend(e["objects"])
d["scenes"][0]["roots"] += e["roots"]'
pack miscellaneous/defaultpostprocessresources.bundle '{"format": "ovbundle", "version": 1,
  "objects": [{"type": "postprocessresources", "name": "defaultresources"}]}'
pack miscellaneous/postprocess.bundle '{"format": "ovbundle", "version": 1, "objects": [
  {"type": "postprocessprofile", "name": "world", "depthOfField": {"enabled": true}, "bloom": {"enabled": true}},
  {"type": "prefab", "name": "volume", "root": {"name": "volume", "layer": 15, "components": [
     {"type": "PostProcessVolume", "fields": {"sharedProfile": {"$ref": "world"}}}]}}]}'
pack miscellaneous/uipostprocess.bundle '{"format": "ovbundle", "version": 1, "objects": [
  {"type": "postprocessprofile", "name": "uibloom", "bloom": {"enabled": true}},
  {"type": "prefab", "name": "uivolume", "root": {"name": "uivolume", "layer": 5, "components": [
     {"type": "PostProcessVolume", "fields": {"sharedProfile": {"$ref": "uibloom"}}}]}}]}'

dumps=()
for f in 300 311 $(seq 318 360) 612; do dumps+=(--scene-dump "$f:$work/dump$f.json"); done
out="$(cd "$work/game" && "$player" --root . --frames 620 --dt 0.03125 --seed 3 "${dumps[@]}" 2>&1)" \
    || fail "run exited $?: $out"
grep -q "quit after 620 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file"
log="${logs[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"
lines="$(grep "LUA: art:" "$log" | sed 's/.*LUA: art: //')"
echo "$lines"
value_of() { grep -m1 "^$1 " <<<"$lines" | sed "s/^$1 //"; }
loaded="$(value_of loaded)"
[ -n "$loaded" ] && [ "$loaded" -lt 255 ] || fail "the yard did not load before frame 255: $loaded"
[ "$(value_of postprocess)" = "260 true" ] || fail "the switch-on did not start a load: $(value_of postprocess)"

python3 - "$work" <<'PY' || fail "the scene dumps do not show the occluder, the billboard and post-processing"
import json, math, sys
work = sys.argv[1]

def load(frame):
    dump = json.load(open(f"{work}/dump{frame}.json"))
    return {o["path"]: o for s in dump["scenes"] for o in s["objects"]}

def comp(obj, kind):
    return next((c for c in obj["components"] if c["type"] == kind), None)

def rotate(q, v):
    x, y, z, w = q
    ux, uy, uz = v
    # v + 2w(q x v) + 2 q x (q x v)
    cx, cy, cz = y * uz - z * uy, z * ux - x * uz, x * uy - y * ux
    dx, dy, dz = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return [ux + 2 * (w * cx + dx), uy + 2 * (w * cy + dy), uz + 2 * (w * cz + dz)]

# Post-processing on: the global volume, the rig camera's layer and its forced texture.
objs = load(300)
cam = objs["CameraAttachPoint/MainCamera"]
glob = objs.get("GlobalPostProcess")
assert glob, "no GlobalPostProcess"
vol = comp(glob, "PostProcessVolume")
assert vol["fields"]["enabled"], vol
layer = comp(cam, "PostProcessLayer")
assert layer and layer["fields"]["enabled"] and layer["fields"]["volumeLayer"] == 32768, layer
assert comp(cam, "Camera")["fields"]["forceIntoRenderTexture"] is True

# Depth of field made inactive by the scripts.
vol = comp(load(311)["GlobalPostProcess"], "PostProcessVolume")
assert vol["fields"]["profile"]["depthOfField"]["active"] is False, vol["fields"]["profile"]
assert vol["fields"]["profile"]["bloom"]["active"] is True

# The scene's light maps and the renderers' slots are in the dump (none baked here).
dump = json.load(open(f"{work}/dump311.json"))
assert dump["lightmapSettings"] == {"lightmaps": [], "mode": 0, "lightProbes": None}, dump["lightmapSettings"]
wall = comp(load(311)["wall"], "MeshRenderer")["fields"]
assert wall["lightmapIndex"] == -1 and wall["lightmapScaleOffset"] == [1.0, 1.0, 0.0, 0.0], wall

# The billboard faces the camera (the rig at rest before the walk).
objs = load(318)
board, cam = objs["board"], objs["CameraAttachPoint/MainCamera"]
f = rotate(board["rotation"], (0, 0, 1))
d = [c - b for c, b in zip(cam["position"], board["position"])]
n = math.sqrt(sum(c * c for c in d))
assert all(abs(a - b / n) < 1e-3 for a, b in zip(f, d)), (f, d)

# The wall: its first frame on the twin, and "_Alpha" 0.5 eight frames (0.25 s) later.
def wall_mat(frame):
    return comp(load(frame)["wall"], "MeshRenderer")["fields"]["materials"][0]
start = next((fr for fr in range(318, 361) if wall_mat(fr)["shader"] == "Custom/Scene/Diffuse_Alpha"), None)
assert start is not None and start <= 335, f"the wall never faded (start {start})"
assert wall_mat(start - 1)["shader"] == "Custom/Scene/Diffuse"
m = wall_mat(start + 8)
assert m["shader"] == "Custom/Scene/Diffuse_Alpha" and abs(m["properties"]["_Alpha"] - 0.5) < 1e-4, m
print("fade began at frame", start)

# 6 s after the switch-off: no global volume and no layer.
objs = load(612)
assert "GlobalPostProcess" not in objs, "the global volume is still there"
assert comp(objs["CameraAttachPoint/MainCamera"], "PostProcessLayer") is None, "the layer is still there"
PY
echo "ovplayer art and post-processing tests passed"
