#!/usr/bin/env bash
# Hostile input the player refuses and runs on. Script files holding a number beyond a double
# stop it before the first frame with exit 2 and the reason. Three scenes packed here whose
# navigation meshes cannot be made load without one, each refusal logged, and the run ends
# normally: a box of no width (a voxel grid of no cells), a cell size of 1e-30 over an ordinary
# box (a grid too large to count in int), and a navmesh object reaching 1e20 under an agent
# (Detour's distances overflow float).
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/refusals/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

for option in input-script native-script; do
  printf '{"%s": [{"frame": 1e999}]}' "$([ $option = input-script ] && echo frames || echo messages)" >"$work/$option.json"
  out="$("$player" --root "$work/game" --frames 5 --dt 0.1 "--$option" "$work/$option.json" 2>&1)"
  rc=$?
  [ $rc -eq 2 ] || fail "--$option with 1e999: expected exit 2, got $rc: $out"
  grep -qF -- "ovplayer: --$option: $work/$option.json: invalid JSON: number overflow parsing '1e999'" <<<"$out" ||
    fail "--$option with 1e999: reason missing: $out"
done

box() {  # name, size
  printf '{"name": "%s", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": %s}}]}' "$1" "$2"
}
# A scene change passes through the empty scene.
pack scene/thin.bundle "{\"format\": \"ovbundle\", \"version\": 1,
  \"scenes\": [{\"name\": \"thin\", \"navmesh\": {\"build\": {}}, \"roots\": [$(box sliver '[0, 1, 8]')]}]}"
pack scene/fine.bundle "{\"format\": \"ovbundle\", \"version\": 1,
  \"scenes\": [{\"name\": \"fine\", \"navmesh\": {\"build\": {\"cellSize\": 1e-30}}, \"roots\": [$(box floor '[8, 1, 8]')]}]}"
pack scene/far.bundle '{"format": "ovbundle", "version": 1,
  "objects": [{"type": "navmesh", "name": "far_nav",
    "vertices": [[0, 0, 0], [1, 0, 0], [1, 0, 1], [0, 0, 1], [1e20, 0, 0], [1e20, 0, 1e20], [0, 0, 1e20]],
    "polygons": [{"indices": [0, 1, 2, 3]}, {"indices": [4, 5, 6]}]}],
  "scenes": [{"name": "far", "navmesh": "far_nav",
    "roots": [{"name": "walker", "position": [0.5, 0, 0.5], "components": [{"type": "NavMeshAgent", "fields": {}}]}]}]}'

out="$("$player" --root "$work/game" --frames 300 --dt 0.033333 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 300 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(sed 's/^.*: \(INFO\|ERROR\|WARN[A-Z]*\): //; s/^LUA: //' "${logs[0]}")"
has() { grep -q -F -- "$1" <<<"$log" || fail "missing: $1"; }
for scene in thin fine far; do has "rf: loaded $scene"; done
has "the scene 'thin' cannot build its navigation mesh: the geometry is less than half a cell (0.166667) wide in x or z"
has "the scene 'fine' cannot build its navigation mesh: the geometry is too large for the cell size 1e-30"
has "the scene 'far' cannot install its navigation mesh: the vertex 4 lies outside -1e6 to 1e6"
has "rf: done far"
echo "ovplayer refusals tests passed"
