#!/usr/bin/env bash
# Actors from the scripts in the player, on bundles this test builds with ovbundle:
# "actor/m.bundle" is a model with "idle" and "dead" clips (curves), a capsule collider and a
# skinned renderer on "Custom/Actor/Kestrin_DyeColor"; "actor/missing.bundle" does not exist.
# The start script's answers are checked line by line, and the scene dump shows every model at
# the position the script reads back.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"
res="$work/game/Orvane/resource"

cp -r "$demo" "$work/game"
cp "$here/luaactor/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

mkdir -p "$work/src/m" "$res/actor"
cat >"$work/src/m/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "m", "root": {"name": "m", "components": [
     {"type": "Animation", "fields": {"clips": [{"$ref": "idle"}, {"$ref": "dead"}], "playAutomatically": false}},
     {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 2}}],
   "children": [
     {"name": "body", "components": [{"type": "SkinnedMeshRenderer", "fields": {"materials": [{"$ref": "skin"}]}}]},
     {"name": "Bip01"}]}},
  {"type": "animation", "name": "idle", "length": 0.5, "wrapMode": "Loop", "curves": [
     {"path": "Bip01", "property": "localPosition.y", "keys": [[0, 0], [0.25, 0.1], [0.5, 0]]}]},
  {"type": "animation", "name": "dead", "length": 1, "wrapMode": "ClampForever", "curves": [
     {"path": "Bip01", "property": "localRotation.x", "keys": [[0, 0], [1, 0.7071]]},
     {"path": "Bip01", "property": "localRotation.w", "keys": [[0, 1], [1, 0.7071]]}]},
  {"type": "shader", "name": "Custom/Actor/Kestrin_DyeColor", "properties": [
     {"name": "_DyeColor1", "type": "Color"}, {"name": "_DyeColor2", "type": "Color"},
     {"name": "_DyeColor3", "type": "Color"}, {"name": "_RimColor", "type": "Color"}]},
  {"type": "material", "name": "skin", "shader": "Custom/Actor/Kestrin_DyeColor"}]}
JSON
"$bundler" pack "$work/src/m" "$res/actor/m.bundle" >/dev/null || fail "cannot pack actor/m.bundle"
[ ! -e "$res/actor/missing.bundle" ] || fail "actor/missing.bundle exists"

frames=240
out="$("$player" --root "$work/game" --frames $frames --dt 0.033333 --seed 1 \
    --scene-dump "$frames:$work/dump.json" 2>&1)" || fail "run exited $?: $out"
grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file"
log="${logs[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors: $(grep -E "LuaScriptError|Exception" "$log")"
! grep -q "Load Model" "$log" || fail "a model load failed: $(grep "Load Model" "$log")"
value_of() { grep -m1 "LUA: actors: $1 " "$log" | sed "s/.*LUA: actors: $1 //"; }
expect() { [ "$(value_of "$1")" = "$2" ] || fail "$1: '$(value_of "$1")', expected '$2'; $(grep 'actors:' "$log")"; }

expect "at once" "false,false"
expect "loaded" "true,true,true"
expect "re-added 5" "5,10"
expect "kind 7" "nil"
expect "pos" "7.5,-2.25"
expect "posY" "1.5"
expect "dir" "0,-1"
expect "lookAt" "1,0"
expect "idle" "true,true"
expect "dead playing" "true,false"
expect "lengths" "1,0.5,0"
expect "after removal" "1,0"
expect "NPC again" "2"
expect "ready" "true"
positions="$(value_of positions)"
[ -n "$positions" ] || fail "no positions: $(grep 'actors:' "$log")"

python3 - "$work/dump.json" "$positions" <<'PY' || fail "the dump does not show the models where the script put them"
import json, sys
dump = json.load(open(sys.argv[1]))
want = sorted(tuple(float(v) for v in p.split(":")) for p in sys.argv[2].split(","))
objs = [o for s in dump["scenes"] for o in s["objects"]]
models = [o for o in objs if "/" not in o["path"] and o["path"].startswith("m") and o["activeInHierarchy"]]
monsters = sorted((o["position"][0], o["position"][2]) for o in models if o["layer"] == 11)
if len(want) != 31:
    sys.exit("positions: %r" % (want,))
missing = [p for p in want if p not in monsters]
if missing:
    sys.exit("not in the dump: %r; dump has %r" % (missing, monsters))
PY
echo "ovplayer actor script tests passed"
