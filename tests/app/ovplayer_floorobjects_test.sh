#!/usr/bin/env bash
# Floor objects that act, in the player, on a works yard packed here with ovbundle: door channel
# 11 (recorded open, function 42) at x 8-10, z 1-2; moveables 21 and 22 at 4.9 and 5 from where
# the local player starts; lift 31 rising 3 units over its 12 s clip; a roof at x 2-4, z 10-12
# whose "top" fades. The start script's lines are checked, and the scene dumps show the lift a
# quarter of the way up after its clip is set to 3 s and the roof on its "_Alpha" twin at 0.5,
# sorting order 2, 0.25 s after the player walked under it.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/floorobjects/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

mono() {  # classType, number data
  printf '{"type": "OVVoxelMono", "fields": {"serialData": {"classType": %s, "numberDatas": [%s]}}}' "$1" "$2"
}
num() { printf '{"VarType": %s, "VarValue": %s}' "$1" "$2"; }
# Record numbers: 3 WorldX, 4 WorldY, 6 SizeX, 7 SizeY, 8 SizeHeight, 12 DesignType, 13 DesignID,
# 25 ChannelDefOpen, 26 ChannelFunction.
door="{\"name\": \"door\", \"position\": [8, 0, 1], \"components\": [
  $(mono 7 "$(num 12 3), $(num 13 11), $(num 25 1), $(num 26 42), $(num 3 16), $(num 4 2), $(num 6 4), $(num 7 2)"),
  {\"type\": \"BoxCollider\", \"fields\": {\"center\": [1, 0.5, 0.5], \"size\": [2, 1, 1]}}]}"
crate="{\"name\": \"crate\", \"layer\": 9, \"position\": [9.9, 0, 5], \"components\": [
  $(mono 7 "$(num 12 4), $(num 13 21), $(num 3 19), $(num 4 10), $(num 6 1), $(num 7 1)")]}"
barrel="{\"name\": \"barrel\", \"layer\": 9, \"position\": [5, 0, 10], \"components\": [
  $(mono 7 "$(num 12 4), $(num 13 22), $(num 3 10), $(num 4 20), $(num 6 1), $(num 7 1)")]}"
lift="{\"name\": \"lift\", \"layer\": 9, \"position\": [12, 0, 12], \"components\": [
  $(mono 7 "$(num 12 1), $(num 13 31), $(num 3 24), $(num 4 24), $(num 6 4), $(num 7 4)"),
  {\"type\": \"BoxCollider\", \"fields\": {\"center\": [1, -0.05, 1], \"size\": [2, 0.1, 2]}},
  {\"type\": \"Animation\", \"fields\": {\"clip\": {\"\$ref\": \"lift\"}, \"clips\": [{\"\$ref\": \"lift\"}]}}]}"
house="{\"name\": \"house\", \"position\": [2, 0, 10], \"components\": [
  $(mono 7 "$(num 12 5), $(num 13 61), $(num 3 4), $(num 4 20), $(num 6 4), $(num 7 4)"),
  {\"type\": \"OVVoxelHideHelper\", \"fields\": {\"HideNodes\": [\"top\"]}}],
  \"children\": [{\"name\": \"top\", \"position\": [1, 3, 1], \"components\": [
    {\"type\": \"MeshRenderer\", \"fields\": {\"materials\": [{\"\$ref\": \"roofmat\"}]}}]}]}"
chunk="{\"name\": \"chunk_1\", \"components\": [$(mono 4 "$(num 6 40), $(num 7 40)")],
  \"children\": [$door, $crate, $barrel, $lift, $house]}"
f0="{\"name\": \"f0\", \"components\": [$(mono 5 "$(num 8 20)")], \"children\": [$chunk]}"
terrain="{\"name\": \"Terrain\", \"components\": [$(mono 6 "")], \"children\": [$f0]}"
pack scene/works.bundle "{\"format\": \"ovbundle\", \"version\": 1,
  \"objects\": [{\"type\": \"material\", \"name\": \"roofmat\", \"shader\": \"Custom/Scene/Diffuse\"},
    {\"type\": \"animation\", \"name\": \"lift\", \"length\": 12, \"wrapMode\": \"ClampForever\",
     \"curves\": [{\"property\": \"localPosition.y\", \"keys\": [[0, 0, 0.25, 0.25], [12, 3, 0.25, 0.25]]}]}],
  \"scenes\": [{\"name\": \"works\", \"roots\": [$terrain]}]}"
# 40 x 40 cells of height 0 and mask 1; the door's cells (mask 9) at x 8-10, z 1-2; one cell of
# mask 3 (walkable and slope) at x 2, z 2; door 11 recorded open, lift 31 recorded stopped.
map="$(python3 - <<'PY'
import json
n = 40
mask = [1] * (n * n)
def at(x, y): return x + n * y
for x in range(16, 20):
    for y in range(2, 4):
        mask[at(x, y)] = 1 | 8
mask[at(4, 4)] = 3
print(json.dumps({"mapSizeX": n, "mapSizeY": n, "mapMaskTables": mask, "mapHeightTables": [0.0] * (n * n),
                  "mapChannels": [{"designID": 11, "worldX": 16, "worldY": 2, "sizeX": 4, "sizeY": 2,
                                   "channelDefOpen": 1, "channelFunction": 42}],
                  "mapCarriers": [{"designID": 31, "carrierDefOpen": 0, "animeLength": 12,
                                   "mapCarrierDocks": None}],
                  "mapLadders": None}))
PY
)"
pack voxel/mapdata_f0.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "text", "name": "mapdata_f0", "floorMap": "f0.json"}]}' f0.json "$map"
first=100 last=130
dumps=()
for f in $(seq "$first" "$last"); do dumps+=(--scene-dump "$f:$work/dump$f.json"); done
out="$(cd "$work/game" && "$player" --root . --frames 300 --dt 0.03125 --seed 5 "${dumps[@]}" 2>&1)" \
    || fail "run exited $?: $out"
grep -q "quit after 300 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="${logs[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors: $(grep -E "LuaScriptError|Exception" "$log")"
lines="$(grep "LUA: fo:" "$log" | sed 's/.*LUA: fo: //')"
echo "$lines"
value_of() { grep -m1 "^$1 " <<<"$lines" | sed "s/^$1 //"; }

[ "$(value_of "open before load")" = "true" ] || fail "channel 11 not open before any floor"
[ "$(value_of changeFloor)" = "true" ] || fail "floor f0 not chosen"
[ "$(value_of "open while loading")" = "true" ] || fail "channel 11 not open while the map loads"
[ -n "$(value_of ready)" ] || fail "the player never got its model"
[ "$(value_of "walkable open")" = "true" ] || fail "the open door's cells are not walkable"
[ "$(value_of "open after close")" = "false" ] || fail "channel 11 still open after the close"
[ "$(value_of "walkable closed")" = "false false" ] || fail "the closed door's cells are walkable: $(value_of "walkable closed")"
[ "$(value_of "channel closed")" = "103 42" ] || fail "NPC 103 was not told of the closed door: $(value_of "channel closed")"
[ "$(value_of nearest)" = "21" ] || fail "the nearest moveable is not 21: $(value_of nearest)"
[ "$(value_of "raise 21")" = "true" ] || fail "the player could not raise 21"
[ "$(value_of "put down mask 3")" = "false" ] || fail "21 was put down on a slope cell"
[ "$(value_of "put down mask 1")" = "true" ] || fail "21 was not put down on a safe cell"
[ "$(value_of "light raise 22")" = "true" ] || fail "the light NPC could not raise 22"
[ "$(value_of "carrier event")" = "true 31 0" ] || fail "no boarding event for lift 31: $(value_of "carrier event")"
[ "$(value_of "on carrier")" = "true" ] || fail "the player is not on the lift"
awk -v r="$(value_of "rise per second")" 'BEGIN { exit !(r > 0.24 && r < 0.26) }' ||
  fail "the player did not rise 0.25 a second: $(value_of "rise per second")"
[ "$(value_of "npc after 99")" = "1 1" ] || fail "a carrier id without a carrier moved the NPC: $(value_of "npc after 99")"
[ "$(value_of "npc after 31")" = "12 12" ] || fail "the NPC is not at the lift: $(value_of "npc after 31")"

settime="$(value_of "set time")" under="$(value_of "under roof")"
python3 - "$work" "${settime%.*}" "${under%.*}" "$first" "$last" <<'PY' || fail "the dumps do not show the lift and the roof as expected"
import json, sys
work, settime, under, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
def load(frame):
    assert first <= frame <= last, f"frame {frame} is outside the dumps ({first}-{last})"
    dump = json.load(open(f"{work}/dump{frame}.json"))
    return {o["path"]: o for s in dump["scenes"] for o in s["objects"]}
def comp(obj, kind):
    return next((c for c in obj["components"] if c["type"] == kind), None)
LIFT, TOP = "Terrain/f0/chunk_1/lift", "Terrain/f0/chunk_1/house/top"
# The lift at 3 s of its 12 s clip: 0.75 up, in the frame after the call.
y = load(settime + 1)[LIFT]["position"][1]
assert abs(y - 0.75) < 1e-3, f"the lift stands at {y}"
# The roof: its first frame on the twin, then "_Alpha" 0.5 at sorting order 2 eight frames (0.25 s) later.
def top(frame):
    return comp(load(frame)[TOP], "MeshRenderer")["fields"]
start = next((fr for fr in range(under, under + 4) if top(fr)["materials"][0]["shader"] == "Custom/Scene/Diffuse_Alpha"), None)
assert start is not None, "the roof never faded"
assert top(start - 1)["materials"][0]["shader"] == "Custom/Scene/Diffuse"
t = top(start + 8)
m = t["materials"][0]
assert m["shader"] == "Custom/Scene/Diffuse_Alpha" and abs(m["properties"]["_Alpha"] - 0.5) < 1e-4, m
assert t["sortingOrder"] == 2, t
print("lift at", y, "roof fade began at frame", start)
PY
echo "ovplayer floor objects tests passed"
