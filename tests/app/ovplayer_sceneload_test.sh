#!/usr/bin/env bash
# Scene loading in the player: a town packed here with ovbundle (terrain, two floors, a chunk,
# an edit area, a nav mesh of two islands more than 2 from the slope cell, so its height
# comes from the map) and its floor map; the start script changes to it,
# picks floor f0, asks the ground, asks for the town again and for a scene without a bundle.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/sceneload/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# pack REL MANIFEST [FILE CONTENT]: a bundle at Orvane/resource/REL from the manifest text.
node() { # name classType floorHeight children
  local rec="{\"classType\": $2"
  [ "$3" != 0 ] && rec="$rec, \"numberDatas\": [{\"VarType\": 11, \"VarValue\": $3}]"
  rec="$rec}"
  printf '{"name": "%s", "components": [{"type": "OVVoxelMono", "fields": {"serialData": %s}}], "children": [%s]}' \
    "$1" "$rec" "$4"
}
garden='{"name": "garden", "components": [{"type": "MeshRenderer", "fields":
  {"localBounds": {"center": [2.4, 0.5, 1.25], "size": [2.2, 1, 1.5]}}}]}'
f0="$(node f0 5 0 "$(node chunk_1 4 0 ""), {\"name\": \"edit_area\", \"children\": [$garden]}")"
terrain="$(node Terrain 6 0 "$(node f1 5 2 ""), $f0")"
pack scene/town.bundle "{\"format\": \"ovbundle\", \"version\": 1,
  \"objects\": [{\"type\": \"navmesh\", \"name\": \"town_nav\",
    \"vertices\": [[4, 1, 4], [8, 1, 4], [8, 1, 10], [4, 1, 10], [10, 1, 4], [12, 1, 4], [12, 1, 10], [10, 1, 10]],
    \"polygons\": [{\"indices\": [0, 1, 2, 3]}, {\"indices\": [4, 5, 6, 7]}]}],
  \"scenes\": [{\"name\": \"town\", \"navmesh\": \"town_nav\", \"roots\": [$terrain]}]}"
# 16 x 16 cells of height 1 and mask 1; slope cell (2, 2) with its +x neighbour at 1.4; masks
# 65, 97 and 16 at (8..10, 8); a wall at (5, 6).
map="$(python3 - <<'PY'
import json
n = 16
mask = [1] * (n * n)
height = [1.0] * (n * n)
def at(x, y): return x + n * y
mask[at(2, 2)] = 1 | 2
height[at(3, 2)] = 1.4
mask[at(8, 8)] = 65
mask[at(9, 8)] = 97
mask[at(10, 8)] = 16
mask[at(5, 6)] = 1 | 128
print(json.dumps({"mapSizeX": n, "mapSizeY": n, "mapMaskTables": mask, "mapHeightTables": height,
                  "mapChannels": None, "mapCarriers": None, "mapLadders": None}))
PY
)"
pack voxel/mapdata_f0.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "text", "name": "mapdata_f0", "floorMap": "f0.json"}]}' f0.json "$map"

out="$("$player" --root "$work/game" --frames 200 --dt 0.033333 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 200 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
! grep -Eq "LuaScriptError|Exception" "${logs[0]}" || fail "script errors: $(grep -E "LuaScriptError|Exception" "${logs[0]}")"
log="$(grep -E "LUA: sl:|LoadAsync Load File" "${logs[0]}" | sed 's/^.*: \(INFO\|ERROR\|WARN[A-Z]*\): //; s/^LUA: sl: [0-9]* /sl: /')"
echo "$log" | head -60

has() { grep -q -F -x -- "$1" <<<"$log" || fail "missing: $1"; }
line_of() { grep -n -m1 -F -x -- "$1" <<<"$log" | cut -d: -f1; }

# The town: the progress never falls before the finish, the start comes first, 1 in the finish.
town="$(line_of "sl: change town")"
finish="$(line_of "sl: onSceneLoadFinish 1.00 town")"
[ -n "$town" ] && [ -n "$finish" ] || fail "the town never finished loading"
start="$(sed -n "$town,\$p" <<<"$log" | grep -n -m1 "^sl: onSceneLoadStart" | cut -d: -f1)"
[ "$start" = 2 ] || fail "onSceneLoadStart is not the first line after the change"
prev=-1
while read -r p; do
  awk -v a="$p" -v b="$prev" 'BEGIN { exit !(a >= b) }' || fail "the progress fell from $prev to $p"
  prev="$p"
done < <(sed -n "$town,${finish}p" <<<"$log" | sed -n 's/^sl: progress //p')
has "sl: changeFloor f0 true assetLoading true floorLoaded false"
has "sl: onFloorLoadFinish"
has "sl: floorLoaded true f0"
has "sl: changeFloor nope false f0 1"
has "sl: terrainY flat 1"
has "sl: terrainY slope 1.24"
has "sl: terrainY out -99999"
has "sl: safe 65 true safe 97 false"
has "sl: danger mask true"
has "sl: walkablePos true 2.25 3.25"
has "sl: path island true path gap false"
has "sl: editArea 2 1 5 3"
has "sl: still town true"
# The town again: nothing; a scene without a bundle: the start, the error, stuck at 0.65.
again="$(line_of "sl: change town again")"
[ "$(sed -n "$again,\$p" <<<"$log" | grep -c "^sl: onSceneLoadStart")" = 1 ] || fail "expected one more load start, for nowhere"
nowhere="$(line_of "sl: change nowhere")"
sed -n "$nowhere,\$p" <<<"$log" | grep -q "^sl: onSceneLoadStart" || fail "no start for nowhere"
sed -n "$nowhere,\$p" <<<"$log" | grep -q "^LoadAsync Load File: .*scene/nowhere.bundle" || fail "no error line for nowhere"
[ "$(sed -n "$nowhere,\$p" <<<"$log" | grep "^sl: progress" | tail -1)" = "sl: progress 0.65" ] || fail "the progress did not stop at 0.65"
! sed -n "$nowhere,\$p" <<<"$log" | grep -q "onSceneLoadFinish" || fail "nowhere finished"
echo "ovplayer sceneload tests passed"
