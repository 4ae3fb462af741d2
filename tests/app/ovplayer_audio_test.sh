#!/usr/bin/env bash
# Sounds, music and the movement stick in the player, in the demo's yard: bundles packed here
# ("audio/a.bundle", a 1 s sound; "audio/m.bundle", looping music; the scene music "scenebgmusic"
# shortened to 2 s); the start script (tests/app/audio) plays them through the sound globals
# once the scene has loaded, and an input script drags the joystick dialog's stick.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/audio/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"
pack() { mkdir -p "$work/src/$1"; cat >"$work/src/$1/manifest.json"; mkdir -p "$(dirname "$res/$1")";
         "$bundler" pack "$work/src/$1" "$res/$1" >/dev/null || fail "cannot pack $1"; }
sound() {  # name, length, loop
  pack "$1" <<JSON
{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "s", "root": {"name": "s", "components": [
    {"type": "AudioSource", "fields": {"clip": {"\$ref": "c"}, "loop": $3, "playOnAwake": false}}]}},
  {"type": "audio", "name": "c", "length": $2}]}
JSON
}
sound audio/a.bundle 1 false
sound audio/m.bundle 60 true
pack scenebgmusic <<'JSON'
{"format": "ovbundle", "version": 1, "objects": [{"type": "audio", "name": "scenebgmusic", "length": 2}]}
JSON

# The joystick's touch zone lies at the bottom left; a finger drags right over frames 250 to 254.
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 250, "touches": [{"id": 0, "phase": "Began", "x": 150, "y": 150}]},
  {"frame": 251, "touches": [{"id": 0, "phase": "Moved", "x": 170, "y": 150}]},
  {"frame": 252, "touches": [{"id": 0, "phase": "Moved", "x": 190, "y": 150}]},
  {"frame": 253, "touches": [{"id": 0, "phase": "Moved", "x": 210, "y": 160}]},
  {"frame": 254, "touches": [{"id": 0, "phase": "Ended", "x": 210, "y": 160}]}
]}
JSON
out="$(cd "$work/game" && "$player" --root . --frames 720 --dt 0.033333 --input-script "$work/input.json" \
         --scene-dump 300:early.json --scene-dump 330:late.json 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 720 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
! grep -Eq "LuaScriptError|Exception|threw" "${logs[0]}" || fail "errors: $(grep -E "LuaScriptError|Exception|threw" "${logs[0]}")"
log="$(grep "LUA: au: " "${logs[0]}" | sed 's/^.*LUA: au: //')"
field() { grep -m1 -E " $1( |\$)" <<<"$log" | cut -d' ' -f4-; }
time_of() { grep -m1 -E " $1( |\$)" <<<"$log" | cut -d' ' -f2; }

grep -q " loaded " <<<"$log" || fail "the yard did not load: $log"
[ "$(field play)" = "1 2 3" ] || fail "the first three ids: $(field play)"
[ "$(field fourth)" = "4" ] || fail "the fourth id: $(field fourth)"
[ "$(field name1)" = "nil" ] || fail "the evicted sound still has a name: $(field name1)"
[ "$(grep -c " finish 4$" <<<"$log")" -eq 1 ] || fail "finish 4: $(grep finish <<<"$log")"
! grep -q " finish 2$" <<<"$log" || fail "the stopped sound called back"
! grep -q " finish 1$" <<<"$log" || fail "the evicted sound called back"
awk -v a="$(time_of fourth)" -v b="$(time_of "finish 4")" 'BEGIN { d = b - a; exit !(d > 0.9 && d < 1.3) }' \
  || fail "finish 4 came at $(time_of "finish 4") for a start at $(time_of fourth)"
[ "$(field soundoff)" = "0 false" ] || fail "sound off: $(field soundoff)"
[ "$(field music)" = "5" ] || fail "music id: $(field music)"
# The stopped music's name answers for about 3 s (its fade), then nil.
named="$(grep " musicname audio/m.bundle$" <<<"$log" | wc -l)"
[ "$named" -ge 85 ] && [ "$named" -le 95 ] || fail "the music answered its name $named times"
grep -q " musicname nil$" <<<"$log" || fail "the music's name never went"

# The joystick: a drag notice on each drag frame with the stick working, one release with 0, 0.
drags="$(grep -c " onDrag true$" <<<"$log")"
[ "$drags" -ge 3 ] || fail "drag notices: $(grep onDrag <<<"$log")"
[ "$(grep -c " onPointerUp " <<<"$log")" -eq 1 ] || fail "release notices: $(grep onPointerUp <<<"$log")"
grep -q " onPointerUp 0 0$" <<<"$log" || fail "the stick's direction after the release: $(grep onPointerUp <<<"$log")"

# The scene music on the main camera's source: looping at 0.8, its time advancing.
python3 - "$work/game/early.json" "$work/game/late.json" <<'PY' || fail "the scene music in the dumps"
import json, sys
def source(path):
    for scene in json.load(open(path))["scenes"]:
        for o in scene["objects"]:
            if o["path"].split("/")[-1] == "MainCamera":
                for c in o["components"]:
                    if c["type"] == "AudioSource":
                        return c["fields"]
    raise SystemExit("no audio source on the main camera in %s" % path)
a, b = source(sys.argv[1]), source(sys.argv[2])
for f in (a, b):
    assert f["clip"] in ("scenebgmusic", {"$ref": "scenebgmusic"}) or "scenebgmusic" in json.dumps(f["clip"]), f
    assert f["loop"] is True and abs(f["volume"] - 0.8) < 1e-6 and f["isPlaying"], f
dt = (b["time"] - a["time"]) % 2
assert abs(dt - 1.0) < 0.01, (a["time"], b["time"])
PY
echo "ovplayer audio tests passed"
