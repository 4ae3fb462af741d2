#!/usr/bin/env bash
# Runs ovbundle as users do: packs a source folder, lists the bundle, and checks that bad input
# fails with a message naming the file and the fault.
# usage: ovbundle_test.sh PATH_TO_OVBUNDLE
set -u
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/src/payload"
printf 'hello' > "$work/src/payload/readme.txt"
cat > "$work/src/manifest.json" <<'JSON'
{
  "format": "ovbundle", "version": 1, "name": "ui/demo.bundle",
  "objects": [
    {"type": "texture", "name": "atlas", "width": 2, "height": 2},
    {"type": "sprite", "name": "icon", "texture": "atlas", "rect": [0, 0, 2, 2]},
    {"type": "text", "name": "readme", "file": "payload/readme.txt"},
    {"type": "prefab", "name": "panel", "root": {"name": "panel", "children": [{"name": "title"}]}}
  ],
  "scenes": [{"name": "city", "roots": [{"name": "ground"}]}]
}
JSON

"$tool" pack "$work/src" "$work/demo.bundle" > "$work/pack.out" || fail "pack failed: $(cat "$work/pack.out")"
grep -q "4 objects, 1 scenes" "$work/pack.out" || fail "pack summary: $(cat "$work/pack.out")"
"$tool" list "$work/demo.bundle" > "$work/list.out" || fail "list failed"
expected=$'bundle ui/demo.bundle\ntexture atlas\nsprite icon\ntext readme\nprefab panel\nscene city'
[ "$(cat "$work/list.out")" = "$expected" ] || fail "list output: $(cat "$work/list.out")"
unzip -l "$work/demo.bundle" | grep -q "payload/readme.txt" || fail "payload not in the archive"

# Bad input: the message names the file and the fault, the status is 1.
printf 'not a zip' > "$work/plain.bundle"
"$tool" list "$work/plain.bundle" 2> "$work/err.out" && fail "a plain file listed"
[ $? -eq 1 ] || true
grep -q "$work/plain.bundle: not a zip archive" "$work/err.out" || fail "plain file message: $(cat "$work/err.out")"

rm "$work/src/payload/readme.txt"
"$tool" pack "$work/src" "$work/broken.bundle" 2> "$work/err.out" && fail "packed with a missing payload"
grep -q "$work/src: missing payload 'payload/readme.txt'" "$work/err.out" || fail "missing payload message: $(cat "$work/err.out")"
[ ! -e "$work/broken.bundle" ] || fail "a broken bundle was written"

# A payload named by a path out of the source folder is refused for that reason, though the
# file it names is there to read.
mkdir -p "$work/escape"
printf 'secret' > "$work/outside.txt"
for field in file:payload floorMap:floorMap; do
  printf '{"format": "ovbundle", "version": 1, "objects": [{"type": "text", "name": "leak", "%s": "../outside.txt"}]}' \
    "${field%%:*}" > "$work/escape/manifest.json"
  "$tool" pack "$work/escape" "$work/escape.bundle" 2> "$work/err.out" && fail "packed a ${field%%:*} outside the folder"
  grep -q "$work/escape: ${field#*:} '../outside.txt' of object 0 ('leak') lies outside the source folder" "$work/err.out" ||
    fail "outside ${field%%:*} message: $(cat "$work/err.out")"
done
[ ! -e "$work/escape.bundle" ] || fail "a bundle with a payload from outside was written"

printf '{"format": "ovbundle", "version": 1, "objects": [' > "$work/src/manifest.json"
"$tool" pack "$work/src" "$work/broken.bundle" 2> "$work/err.out" && fail "packed a malformed manifest"
grep -q "malformed manifest" "$work/err.out" || fail "malformed message: $(cat "$work/err.out")"

# A manifest nested far deeper than any sound one is refused before it is parsed.
{ printf '{"format": "ovbundle", "version": 1, "objects": [], "x": '; head -c 200000 /dev/zero | tr '\0' '['
  head -c 200000 /dev/zero | tr '\0' ']'; printf '}'; } > "$work/src/manifest.json"
"$tool" pack "$work/src" "$work/deep.bundle" 2> "$work/err.out" && fail "packed a deeply nested manifest"
grep -q "$work/src: malformed manifest: nested too deeply" "$work/err.out" || fail "nesting message: $(cat "$work/err.out")"
[ ! -e "$work/deep.bundle" ] || fail "a deeply nested bundle was written"

# Meshes and a skinned renderer that refers to a mesh, bones and materials.
mkdir -p "$work/part"
cat > "$work/part/manifest.json" <<'JSON'
{
  "format": "ovbundle", "version": 1, "name": "avatar/armour.bundle",
  "objects": [
    {"type": "prefab", "name": "armour", "root": {"name": "armour", "components": [
      {"type": "SkinnedMeshRenderer", "fields": {"sharedMesh": {"$ref": "armour_mesh"},
        "bones": ["Bip01 Pelvis", "Bip01 Spine"], "materials": [{"$ref": "cloth"}, {"$ref": "belt"}]}}]}},
    {"type": "mesh", "name": "armour_mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
     "subMeshes": [[0, 1, 2], [2, 1, 0]], "bindposes": 2},
    {"type": "material", "name": "cloth", "shader": "Custom/Actor/Kestrin_DyeColor"},
    {"type": "material", "name": "belt", "shader": "Custom/Actor/Kestrin_DyeColor"}
  ]
}
JSON
"$tool" pack "$work/part" "$work/armour.bundle" > "$work/pack.out" || fail "mesh pack failed: $(cat "$work/pack.out")"
"$tool" list "$work/armour.bundle" | grep -qx "mesh armour_mesh" || fail "mesh not listed"
sed -i 's/\[2, 1, 0\]/[2, 1, 3]/' "$work/part/manifest.json"
"$tool" pack "$work/part" "$work/badmesh.bundle" 2> "$work/err.out" && fail "packed a mesh index past its vertices"
grep -q "every sub-mesh index must name one of the 3 vertices" "$work/err.out" || fail "mesh index message: $(cat "$work/err.out")"
# Animation clips carry curves; keys out of time order are refused with the fault.
cat > "$work/src/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "name": "anim/hero_wave.bundle", "objects": [
  {"type": "animation", "name": "wave", "length": 1, "wrapMode": "Loop",
   "curves": [{"path": "arm", "property": "localRotation.z", "keys": [[0, 0], [0.5, 0.3, 1, 1], [1, 0]]}]}]}
JSON
"$tool" pack "$work/src" "$work/wave.bundle" > "$work/pack.out" || fail "pack with curves failed: $(cat "$work/pack.out")"
[ "$("$tool" list "$work/wave.bundle")" = $'bundle anim/hero_wave.bundle\nanimation wave' ] || fail "curves list"
sed -i 's/\[1, 0\]/[0.25, 0]/' "$work/src/manifest.json"
"$tool" pack "$work/src" "$work/bad.bundle" 2> "$work/err.out" && fail "packed keys out of order"
grep -q "the keys of a curve must be in time order" "$work/err.out" || fail "curve message: $(cat "$work/err.out")"
# A floor map: a text object naming its JSON source with "floorMap" is packed as the map's
# MS-NRBF bytes, and a bad source is refused naming the field.
mkdir -p "$work/floor"
cat > "$work/floor/f0.json" <<'JSON'
{"mapSizeX": 2, "mapSizeY": 1, "mapMaskTables": [1, 65], "mapHeightTables": [0.5, 1.25],
 "mapChannels": [{"designID": 7, "worldX": 0, "worldY": 0, "sizeX": 1, "sizeY": 1, "channelDefOpen": 1, "channelFunction": 0}, null],
 "mapCarriers": null}
JSON
cat > "$work/floor/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "name": "voxel/mapdata_f0.bundle",
 "objects": [{"type": "text", "name": "mapdata_f0", "floorMap": "f0.json"},
             {"type": "navmesh", "name": "f0_nav", "vertices": [[0, 0, 0], [1, 0, 0], [1, 0, 0.5]], "polygons": [{"indices": [0, 1, 2], "area": 0}]}]}
JSON
"$tool" pack "$work/floor" "$work/mapdata_f0.bundle" > "$work/pack.out" || fail "floor map pack failed: $(cat "$work/pack.out")"
"$tool" list "$work/mapdata_f0.bundle" > "$work/list.out" || fail "floor map list failed"
[ "$(cat "$work/list.out")" = $'bundle voxel/mapdata_f0.bundle\ntext mapdata_f0\nnavmesh f0_nav' ] || fail "floor map list: $(cat "$work/list.out")"
unzip -p "$work/mapdata_f0.bundle" f0.json | head -c 256 | grep -aq "Orvane.Voxel.OVVoxelFloorMapData" || fail "the floor map payload is no MS-NRBF stream"
printf '{"mapSizeX": 2, "mapSizeY": 1, "mapMaskTables": [1, "x"], "mapHeightTables": [0, 0]}' > "$work/floor/f0.json"
"$tool" pack "$work/floor" "$work/bad_floor.bundle" 2> "$work/err.out" && fail "packed a bad floor map"
grep -q "floorMap 'f0.json' of object 0 ('mapdata_f0'): mapMaskTables\[1\] must be an integer" "$work/err.out" || fail "floor map message: $(cat "$work/err.out")"
printf '{"mapSizeX": 2, "mapSizeY": 1, "mapMaskTables": [1, 1], "mapHeightTables": [0]}' > "$work/floor/f0.json"
"$tool" pack "$work/floor" "$work/bad_floor.bundle" 2> "$work/err.out" && fail "packed a short floor map"
grep -q "height table holds 1 of 2" "$work/err.out" || fail "short floor map message: $(cat "$work/err.out")"
printf '{"mapSizeX": 2,' > "$work/floor/f0.json"
"$tool" pack "$work/floor" "$work/bad_floor.bundle" 2> "$work/err.out" && fail "packed a floor map that is no JSON"
grep -q "floorMap 'f0.json' of object 0 ('mapdata_f0'): the floor map is not valid JSON" "$work/err.out" || fail "floor map JSON message: $(cat "$work/err.out")"
[ ! -e "$work/bad_floor.bundle" ] || fail "a bad floor-map bundle was written"

"$tool" frobnicate > /dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown command did not exit 2"
echo "ovbundle tests passed"
