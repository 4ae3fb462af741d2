#!/usr/bin/env bash
# A cutscene over the world in the player, on bundles built here: the local player stands at
# (3, 0, 5); "gear" has a camera group, an NPC the scripts dress in a sword, the sword's own
# group (avatar part 0 of that NPC) switched on from 1 s to 2.5 s, and a shadow-projector
# template. It plays to its end; the scene dumps while it plays show the rig's listener off, the
# cutscene camera's listener off, the sword switched by its track and the projector copy at the
# local player; after the stop the rig's listener is on again. "lost" names a clip the NPC's
# skeleton does not have: it keeps binding, and the failure is logged once in 300 frames.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"
source "$here/cutscene/setup.sh" avatar.lua
# The skeleton down to the right hand's weapon bone, where the avatar hangs a weapon.
bones='{"name": "weapon_r"}'
for b in "Bip01 R Hand" "Bip01 R Forearm" "Bip01 R UpperArm" "Bip01 R Clavicle" "Bip01 Neck" "Bip01 Spine1" \
         "Bip01 Spine" "Bip01 Pelvis" "Bip01"; do
  bones="{\"name\": \"$b\", \"children\": [$bones]}"
done
pack actor/skel.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "prefab", "name": "skel", "root":
  {"name": "skel", "components": [{"type": "Animation", "fields": {"playAutomatically": false}}],
   "children": ['"$bones"']}}]}'
pack avatar/sword.bundle '{"format": "ovbundle", "version": 1, "objects": [{"type": "prefab", "name": "sword", "root":
  {"name": "sword", "components": [{"type": "Animation", "fields": {}}]}}]}'
pack timeline/gear.bundle '{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "proj", "root": {"name": "proj", "components": [{"type": "ShadowProjector"}]}},
  {"type": "timeline", "name": "gear", "tracks": [
    {"type": "Group", "name": "Cam", "children": [{"type": "Animation", "name": "camRig", "clips": [{"start": 0, "duration": 4}]}]},
    {"type": "Group", "name": "Hero"},
    {"type": "Group", "name": "Gear", "children": [{"type": "Activation", "name": "gearOn", "clips": [{"start": 1, "duration": 1.5}]}]}]},
  {"type": "TimelineData", "name": "gear_data", "ShowSkip": false, "ShowSkipFrame": false, "ShadowProjector": {"$ref": "proj"},
   "BindingDatas": [
    {"TrackGroup": "Cam", "ObjectType": 1, "ObjectPath": "cam1", "TrackDatas": [{"TrackName": "camRig", "TrackType": "Animation"}]},
    {"TrackGroup": "Hero", "ObjectType": 5, "CsvID": 7},
    {"TrackGroup": "Gear", "ObjectType": 13, "BindTrack": "Hero", "BindAvatarPart": 0,
     "TrackDatas": [{"TrackName": "gearOn", "TrackType": "Activation"}]}]}]}'
pack timeline/lost.bundle '{"format": "ovbundle", "version": 1, "objects": [
  {"type": "timeline", "name": "lost", "tracks": [
    {"type": "Group", "name": "Hero", "children": [{"type": "LegacyAnimationTrack", "name": "wave", "clips": [{"start": 0, "duration": 1}]}]}]},
  {"type": "TimelineData", "name": "lost_data", "ShowSkip": false, "ShowSkipFrame": false,
   "BindingDatas": [{"TrackGroup": "Hero", "ObjectType": 5, "CsvID": 7,
    "TrackDatas": [{"TrackName": "wave", "TrackType": "LegacyAnimationTrack", "Assets": "nosuch"}]}]}]}'

frames=600
dumps=()
for f in $(seq 40 10 250); do dumps+=(--scene-dump "$f:$work/dump$f.json"); done
run_player $frames --seed 1 --local-player 3,0,5 "${dumps[@]}"
said="$(grep "LUA: csa: " "$logfile" | sed 's/^.*LUA: csa: [0-9]* //')"
echo "$said"

# frame_of TEXT: the frame of the script's line "<frame> TEXT".
frame_of() { grep -m1 -E "^[0-9]+ $1\$" <<<"$said" | cut -d' ' -f1; }
played="$(frame_of "onTimelinePlayed gear")"
fading="$(frame_of "onTimelineFadingOut")"
stopped="$(frame_of "onTimelineStopped")"
lost="$(frame_of "play lost")"
[ -n "$played" ] && [ -n "$fading" ] && [ -n "$stopped" ] && [ -n "$lost" ] ||
  fail "gear did not play through (played '$played', fading '$fading', stopped '$stopped', then '$lost')"
[ "$played" -lt "$fading" ] && [ "$fading" -lt "$stopped" ] || fail "played $played, fading $fading, stopped $stopped"
[ "$(grep -c "onTimelinePlayed" <<<"$said")" -eq 1 ] || fail "lost played, or gear played twice"

# The dumps: one before the sword's clip, one inside it, one after the stop.
dump_after() {
  local f
  for f in $(seq 40 10 250); do
    if [ "$f" -ge "$1" ]; then echo "$work/dump$f.json"; return; fi
  done
}
before="$(dump_after $((played + 5)))"
inside="$(dump_after $((played + 45)))"
after="$(dump_after $((stopped + 1)))"
[ -f "$before" ] && [ -f "$inside" ] && [ -f "$after" ] && [ "$inside" != "$after" ] || fail "no dumps around the play"
python3 - "$before" "$inside" "$after" "$((played + 30))" "$((played + 75))" <<'PY' || fail "the dumps do not show the cutscene over the world"
import json, re, sys
def objects(path):
    dump = json.load(open(path))
    return dump["frame"], {o["path"]: o for s in dump["scenes"] for o in s["objects"]}
def listener(o):
    cs = [c for c in o["components"] if c["type"] == "AudioListener"]
    assert len(cs) == 1, o
    return cs[0]["fields"]["enabled"]
def sword(objs):
    hits = [o for p, o in objs.items() if p.endswith("Bip01 R Hand/weapon_r/sword(Clone)")]
    assert len(hits) == 1, sorted(objs)
    return hits[0]
on_from, on_to = int(sys.argv[4]), int(sys.argv[5])
for path in sys.argv[1:3]:
    frame, objs = objects(path)
    assert listener(objs["CameraAttachPoint"]) is False, (frame, "the rig's listener is on")
    assert listener(objs["cam1/Camera"]) is False, (frame, "the cutscene camera's listener is on")
    proj = objs.get("proj(Clone)")
    assert proj and proj["activeSelf"], (frame, "no active projector copy")
    assert all(abs(a - b) < 1e-4 for a, b in zip(proj["position"], [3, 0, 5])), (frame, proj["position"])
    # The sword's own group drives it: switched on only inside its clip.
    assert sword(objs)["activeSelf"] == (on_from <= frame < on_to), (frame, on_from, on_to)
frame, objs = objects(sys.argv[3])
assert listener(objs["CameraAttachPoint"]) is True, (frame, "the rig's listener stays off after the stop")
assert "proj(Clone)" not in objs and "cam1" not in objs, (frame, "the cutscene's objects are left")
PY

# "lost" waits for its clip for the rest of the run, having asked for it once.
[ $((frames - lost)) -ge 300 ] || fail "lost started at $lost, too late to watch 300 frames"
grep -q "Timeline Play : timeline_lost" "$logfile" && fail "lost played without its clip"
n="$(grep -c "Timeline animation nosuch of skeleton skel cannot be loaded" "$logfile")"
[ "$n" -eq 1 ] || fail "the missing clip was reported $n times"
n="$(grep -c "_LoadAnimationAsync Load File: .*skel_nosuch" "$logfile")"
[ "$n" -eq 1 ] || fail "the missing clip's bundle was tried $n times"
echo "ovplayer cutscene avatar tests passed"
