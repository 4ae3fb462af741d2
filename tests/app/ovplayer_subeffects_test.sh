#!/usr/bin/env bash
# Sub-effects in the player, on effects this test builds and actors of the demo's villager model:
# a Stand sub-effect with StartDelay 0.5 has no object at 0.4 s and one at 0.7 s on layer 16, a
# lit one (NeedLight) is on layer 30; at quality level 2 the object comes from "effect/x_low.bundle"; CS_TestEffect between
# two actors 6 apart gives a SpaceLink object at the midpoint with scale z 2; a timed trace from
# one actor to the other ends at its TraceTime, so the CS_DumpCurrentEffect count drops.
# A first run finds the frames the script acts at, a second dumps the scene at those frames.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"
res="$work/game/Orvane/resource"

cp -r "$demo" "$work/game"
cp "$here/subeffects/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

pack() {  # pack FILE PREFAB-NAME EXTRA-OBJECTS-JSON ROOT-COMPONENTS-JSON
  mkdir -p "$work/src/$2" "$(dirname "$res/$1")"
  cat >"$work/src/$2/manifest.json" <<JSON
{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "$2", "root": {"name": "$2", "components": [$4]}}$3]}
JSON
  "$bundler" pack "$work/src/$2" "$res/$1" >/dev/null || fail "cannot pack $1"
}
particles='{"type": "ParticleSystem", "fields": {"playOnAwake": false}}'
pack effect/x.bundle fxdelay '' "$particles"
pack effect/x_low.bundle fxlow '' "$particles"
pack effect/lit.bundle fxlit '' "$particles"
pack effect/link.bundle fxlink '' "$particles"
pack effect/bolt.bundle fxbolt '' "$particles"

cat >"$work/game/gameconfig/oveffect.cfg" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<EffectConfig>
  <Effect><ID>601</ID><Life>0</Life><Instance><Type>Stand</Type><Path>effect/x.bundle</Path>
    <StartDelay>0.5</StartDelay><HasLow>1</HasLow></Instance></Effect>
  <Effect><ID>602</ID><Life>0</Life><Instance><Type>Stand</Type><Path>effect/lit.bundle</Path>
    <NeedLight>1</NeedLight></Instance></Effect>
  <Effect><ID>603</ID><Life>0</Life><Instance><Type>SpaceLink</Type><Path>effect/link.bundle</Path></Instance></Effect>
  <Effect><ID>604</ID><Life>0</Life><Instance><Type>Trace</Type><TraceType>Line</TraceType><TraceTime>1</TraceTime>
    <Path>effect/bolt.bundle</Path></Instance></Effect>
</EffectConfig>
XML

frames=150
run() {
  rm -f "$res"/tempdata/ovgame*.log
  out="$("$player" --root "$work/game" --frames $frames --dt 0.033333 --seed 1 "$@" 2>&1)" || fail "run exited $?: $out"
  grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
  logs=("$res"/tempdata/ovgame*.log)
  [ -f "${logs[0]}" ] || fail "no log file"
  log="${logs[0]}"
  ! grep -Eq "LuaScriptError|Exception|threw" "$log" || fail "script errors: $(grep -E "LuaScriptError|Exception|threw" "$log")"
}
value_of() { grep -m1 "LUA: subfx: $1 " "$log" | sed "s/.*LUA: subfx: $1 //"; }

run
play="$(value_of "play frame")"
link="$(value_of "link frame")"
low="$(value_of "low frame")"
[ -n "$play" ] && [ -n "$link" ] && [ -n "$low" ] || fail "the script did not reach every step: $(grep 'subfx:' "$log")"
[ "$(value_of delayed)" = "1,2" ] || fail "plays: $(value_of delayed)"
[ "$(value_of low)" != "-1" ] || fail "the low play was refused"
# Three dumps: at the link, 0.5 s later and 1.5 s later. The log writes a line repeated soon after
# as a count ("(repeated N times)"), so the lines are counted with their repeats.
occurrences() {  # a plain line is one; a "(repeated N times)" line stands for N more
  grep -F "DumpCurrentEffect $1" "$log" |
    awk '{ if (match($0, /\(repeated [0-9]+ times?\)$/)) { split(substr($0, RSTART), w, " "); n += w[2] } else n++ }
         END { print n + 0 }'
}
[ "$(occurrences "Total Count: 4/10")" = 2 ] && [ "$(occurrences "Total Count: 3/10")" = 1 ] &&
  [ "$(occurrences "InstanceId: 4 ConfigId: 604")" = 2 ] ||
  fail "the timed trace did not end at its TraceTime: $(grep DumpCurrentEffect "$log")"

# The same run again (same seed, same dt), dumping the scene at the frames found.
at() { echo $(($1 + $2)); }
dumps=(--scene-dump "$(at "$play" 12):$work/d04.json" --scene-dump "$(at "$play" 21):$work/d07.json"
       --scene-dump "$(at "$link" 3):$work/link.json" --scene-dump "$(at "$low" 21):$work/low.json")
run "${dumps[@]}"
[ "$(value_of "play frame")" = "$play" ] || fail "the second run took other frames"

python3 - "$work" <<'PY' || fail "the dumps do not show the sub-effects as expected"
import json, sys
work = sys.argv[1]
def objects(name):
    dump = json.load(open(f"{work}/{name}.json"))
    return [o for s in dump["scenes"] for o in s["objects"]]
def live(objs, name):
    return [o for o in objs if o["path"].split("/")[-1] == name + "(Clone)" and o["activeInHierarchy"]]
near = lambda a, b: abs(a - b) < 1e-3

early = objects("d04")
assert not live(early, "fxdelay"), "an object at 0.4 s"
lit = live(early, "fxlit")
assert len(lit) == 1 and lit[0]["layer"] == 30, lit
later = live(objects("d07"), "fxdelay")
assert len(later) == 1, "no object at 0.7 s"
o = later[0]
assert o["layer"] == 16, o["layer"]
assert near(o["position"][0], 1) and near(o["position"][2], 2), o["position"]

link = live(objects("link"), "fxlink")
assert len(link) == 1, "no SpaceLink object"
p, s = link[0]["position"], link[0]["lossyScale"]
assert near(p[0], 3) and near(p[2], 0), p
assert near(s[0], 1) and near(s[1], 1) and near(s[2], 2), s

lowobjs = objects("low")
assert len(live(lowobjs, "fxlow")) == 1, "the low variant was not used"
assert near(live(lowobjs, "fxlow")[0]["position"][0], 5)
PY
echo "ovplayer sub-effect tests passed"
