#!/usr/bin/env bash
# Home editing in the player: a home packed here with ovbundle (floor f0 with the chunk "c1" and
# the edit area "yard", drawn from (2, 2) at 4 x 4 with a wider collider on layer 27), its floor
# map, a 2 x 1 piece with a box collider and the drag component, and the two fit effects. The
# start script (tests/app/home) places pieces before and after the floor loads, selects and turns
# one and shows the area; the input script taps the area at x = 7; the script removes the piece.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/home/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# pack REL MANIFEST [FILE CONTENT]: a bundle at Orvane/resource/REL from the manifest text.
mono() { printf '{"type": "OVVoxelMono", "fields": {"serialData": {"classType": %s%s}}}' "$1" "${2:-}"; }
yard='{"name": "yard", "layer": 27, "components": [
  {"type": "MeshRenderer", "fields": {"localBounds": {"center": [4, 0, 4], "size": [4, 0.1, 4]}}},
  {"type": "BoxCollider", "fields": {"center": [4, 0, 4], "size": [12, 0.2, 12]}}]}'
f0="{\"name\": \"f0\", \"components\": [$(mono 5)], \"children\": [
  {\"name\": \"c1\", \"components\": [$(mono 4)]}, {\"name\": \"edit_area\", \"children\": [$yard]}]}"
terrain="{\"name\": \"Terrain\", \"components\": [$(mono 6)], \"children\": [$f0]}"
pack scene/home.bundle "{\"format\": \"ovbundle\", \"version\": 1, \"scenes\": [{\"name\": \"home\", \"roots\": [$terrain]}]}"
# 32 x 32 cells of height 0 and mask 1.
map='{"mapSizeX": 32, "mapSizeY": 32, "mapMaskTables": ['"$(printf '1,%.0s' $(seq 1023))"'1],
  "mapHeightTables": ['"$(printf '0,%.0s' $(seq 1023))"'0], "mapChannels": null, "mapCarriers": null, "mapLadders": null}'
pack voxel/mapdata_f0.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "text", "name": "mapdata_f0", "floorMap": "f0.json"}]}' f0.json "$map"
# The piece: 2 x 1 cells, 2 high, on the moving layer; its model node "root" carries the effect.
sizes=', "numberDatas": [{"VarType": 6, "VarValue": 2}, {"VarType": 7, "VarValue": 1}, {"VarType": 8, "VarValue": 2}]'
pack voxel/chair.bundle "{\"format\": \"ovbundle\", \"version\": 1, \"objects\": [{\"type\": \"prefab\", \"name\": \"chair\",
  \"root\": {\"name\": \"chair\", \"layer\": 9, \"components\": [$(mono 7 "$sizes"),
    {\"type\": \"BoxCollider\", \"fields\": {\"center\": [0.5, 0.5, 0.25], \"size\": [1, 1, 0.5]}},
    {\"type\": \"OVDragManor\", \"fields\": {}}], \"children\": [{\"name\": \"root\"}]}}]}"
for fx in green red; do
  name="qe_fx_scence_furniture_$fx"
  pack "effect/$name.bundle" "{\"format\": \"ovbundle\", \"version\": 1,
    \"objects\": [{\"type\": \"prefab\", \"name\": \"$name\", \"root\": {\"name\": \"$name\"}}]}"
done

tap=${HOME_TAP_FRAME:-200}
cat >"$work/input.json" <<JSON
{"frames": [
  {"frame": $tap, "touches": [{"id": 0, "phase": "Began", "x": 640, "y": 360}]},
  {"frame": $((tap + 1)), "touches": [{"id": 0, "phase": "Ended", "x": 640, "y": 360}]}
]}
JSON
dump=$((tap - 5))
out="$(cd "$work/game" && "$player" --root . --frames $((tap + 20)) --dt 0.033333 \
         --input-script "$work/input.json" --scene-dump "$dump:$work/dump.json" 2>&1)" || fail "run exited $?: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
! grep -Eq "LuaScriptError|Exception" "${logs[0]}" || fail "script errors: $(grep -E "LuaScriptError|Exception" "${logs[0]}")"
log="$(grep "LUA: home: " "${logs[0]}" | sed 's/^.*LUA: home: [0-9]* //')"
echo "$log"

has() { grep -q -F -x -- "$1" <<<"$log" || fail "missing: $1"; }
has "add before floor 0"
has "changeFloor true"
has "add 1"
has "add unknown chunk 0"
has "add selected 2"
# The selected piece's arrival, in this order.
sel="$(grep -n -m1 -F -x "canEdit 2" <<<"$log" | cut -d: -f1)"
[ -n "$sel" ] || fail "canEdit(2) never asked"
[ "$(sed -n "$sel,$((sel + 4))p" <<<"$log" | tr '\n' '|')" = \
  "canEdit 2|onNotifyEdit 2|onCurEditObjPosChange 3 0 3|isPosFit 2 6 6 0|onCurEditObjPosChange 3 0 3|" ] ||
  fail "the selection's calls: $(sed -n "$sel,$((sel + 4))p" <<<"$log" | tr '\n' '|')"
has "placed 6 6 0"
# Turned: judged again in the next frame with the new facing.
turn="$(grep -n -m1 -F -x "turn" <<<"$log" | cut -d: -f1)"
sed -n "$turn,\$p" <<<"$log" | grep -q -F -x "isPosFit 2 6 6 1" || fail "no isPosFit with facing 1 after the turn"
has "turned 6 6 1"
has "area 4 4 8 8"
ready="$(sed -n 's/^ready for the tap at //p' <<<"$log")"
[ -n "$ready" ] || fail "the script never got ready for the tap"
# The tap at x = 7 on the area: 5.9 less the turned collider's centre (0.25, 0.5), on cell 11, 7.
has "tapped 11 7 1"
has "removed 0 0 0"

python3 - "$work/dump.json" <<'PY' || fail "the fit effect is not as expected in the dump of frame $dump"
import json, math, sys
dump = json.load(open(sys.argv[1]))
objs = {o["path"]: o for s in dump["scenes"] for o in s["objects"]}
fx = [p for p in objs if "/root/qe_fx_scence_furniture_green" in p]
assert len(fx) == 1, sorted(p for p in objs if "chair" in p)
o = objs[fx[0]]
t = next(c for c in o["components"] if c["type"] == "Transform")["fields"]
assert t["localPosition"] == [0, 0, 0], t
# Facing 1: the record's sizes swapped to 1 x 2 cells, the scale taken across them, (2, 2, 1),
# under the model node "root" turned a quarter, so on the ground the effect spans 1 along x and
# 2 along z: the turned piece's footprint.
assert [round(v, 3) for v in t["localScale"]] == [2, 2, 1], t
x, y, z, w = o["rotation"]
def turn(v):
    # the world rotation applied to a vector
    qv = (x, y, z)
    cross = lambda a, b: (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    c1 = cross(qv, v)
    c1 = tuple(c1[i] + w * v[i] for i in range(3))
    c2 = cross(qv, c1)
    return tuple(v[i] + 2 * c2[i] for i in range(3))
extent = [round(abs(c), 3) for c in turn(tuple(o["lossyScale"]))]
assert extent == [1, 2, 2], extent
PY
echo "ovplayer home tests passed"
