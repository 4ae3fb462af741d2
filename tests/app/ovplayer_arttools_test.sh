#!/usr/bin/env bash
# The art tools in the player, on a scene packed here: a GameCamera orbiting an attach point
# turned 90 degrees (its forward is +x) and a one-shot ScreenShotCamera. W held for 1 s moves the
# attach point 2 units along its forward axis (the scene dumps before and after); the one shot
# leaves one PNG of the screen's size under "screenshot/", Insert held for three frames adds none
# outside the editor and three more with --platform editor. A scene with a series of three shots
# ends with "ShotScreen Finish" in the engine console's file, and nothing of the console reaches
# the game log.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

pack scene/arttools.bundle '{"format": "ovbundle", "version": 1, "scenes": [
  {"name": "arttools", "roots": [
    {"name": "attach", "position": [3, 0, -1], "rotation": [0, 0.70710678, 0, 0.70710678]},
    {"name": "walker", "components": [{"type": "GameCamera", "fields": {"m_attachTrans": "/attach"}}],
     "children": [{"name": "walkcam", "components": [{"type": "Camera", "fields": {"enabled": false}}]}]},
    {"name": "shooter", "components": [
      {"type": "Camera", "fields": {"enabled": false, "backgroundColor": [0.25, 0.5, 0.75, 1]}},
      {"type": "ScreenShotCamera", "fields": {"oneshot": true}}]}]}]}'
pack scene/artseries.bundle '{"format": "ovbundle", "version": 1, "scenes": [
  {"name": "artseries", "roots": [
    {"name": "shooter", "components": [
      {"type": "Camera", "fields": {"enabled": false}},
      {"type": "ScreenShotCamera", "fields": {"shotStart": true, "shotCount": 3}}]}]}]}'

cat >"$work/input.json" <<'JSON'
{"frames": [{"frame": 300, "keys_down": ["W"]}, {"frame": 332, "keys_up": ["W"]},
            {"frame": 400, "keys_down": ["Insert"]}, {"frame": 403, "keys_up": ["Insert"]}]}
JSON

run() {  # NAME SCENE [OPTIONS...]
  local name="$1" scene="$2"
  shift 2
  rm -rf "$work/game/bin/data/screenshot"
  { echo "ARTTOOLS_SCENE = \"$scene\""; cat "$here/arttools/ovgameclient.lua"; } \
      >"$work/game/gameconfig/lua/ovgameclient.lua"
  find "$work/game" -name 'ovgame*.log' -delete  # the editor writes its log beside the data
  out="$(cd "$work/game" && "$player" --root . --frames 420 --dt 0.03125 --seed 5 \
           --input-script "$work/input.json" --console "$work/$name.console" \
           --scene-dump "299:$work/$name.299.json" --scene-dump "340:$work/$name.340.json" "$@" 2>&1)" \
      || fail "$name: run exited $?: $out"
  grep -q "quit after 420 frames in boot state 5" <<<"$out" || fail "$name: the run did not reach the main loop: $out"
  logs=($(find "$work/game" -name 'ovgame*.log'))
  [ -f "${logs[0]:-}" ] || fail "$name: no log file"
  ! grep -Eq "LuaScriptError|Exception" "${logs[0]}" || fail "$name: script errors: $(grep -E "LuaScriptError|Exception" "${logs[0]}")"
  loaded="$(grep -m1 "LUA: arttools: loaded" "${logs[0]}" | sed 's/.*loaded //')"
  [ -n "$loaded" ] && [ "$loaded" -lt 299 ] || fail "$name: the scene did not load before frame 299: $loaded"
  ! grep -q "ShotScreen Finish" "${logs[0]}" || fail "$name: a console line reached the game log"
  cp -r "$work/game/bin/data/screenshot" "$work/$name.shots" 2>/dev/null || mkdir -p "$work/$name.shots"
}

check_shots() {  # NAME COUNT [R,G,B: the first pixel]
  python3 - "$work/$1.shots" "$2" "${3:-}" <<'PY' || fail "$1: the screenshots are not $2 PNGs of 1280 x 720 ${3:-}"
import os, struct, sys, zlib
folder, count, colour = sys.argv[1], int(sys.argv[2]), sys.argv[3]
names = sorted(os.listdir(folder))
assert len(names) == count, names
for n in names:
    stem, ext = os.path.splitext(n)
    assert ext == ".png" and stem.isdigit() and int(stem) > 6.3e17, n  # local time in 100 ns ticks
    data = open(os.path.join(folder, n), "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", n
    w, h = struct.unpack(">II", data[16:24])
    assert (w, h) == (1280, 720), (n, w, h)
    if colour:
        # The headless picture is the camera's clear colour: the first pixel of the first row.
        idat, at = b"", 8
        while at < len(data):
            size, = struct.unpack(">I", data[at:at + 4])
            if data[at + 4:at + 8] == b"IDAT":
                idat += data[at + 8:at + 8 + size]
            at += 12 + size
        raw = zlib.decompress(idat)
        # Filters None, Sub and Up leave the first pixel of the first row as it is.
        assert raw[0] in (0, 1, 2) and list(raw[1:4]) == [int(c) for c in colour.split(",")], (n, raw[:5])
PY
}

run linux arttools
check_shots linux 1 64,128,191
python3 - "$work" <<'PY' || fail "the attach point did not move 2 units along its forward axis"
import json, sys
work = sys.argv[1]
def obj(frame, path):
    dump = json.load(open(f"{work}/linux.{frame}.json"))
    return next(o for s in dump["scenes"] for o in s["objects"] if o["path"] == path)
before, after = obj(299, "attach")["position"], obj(340, "attach")["position"]
assert abs(after[0] - before[0] - 2) < 1e-3 and abs(after[1] - before[1]) < 1e-4 and abs(after[2] - before[2]) < 1e-3, (before, after)
cam = obj(340, "attach/walkcam")  # the camera orbits the attach point as its child
gc = next(c for c in obj(340, "walker")["components"] if c["type"] == "GameCamera")["fields"]
assert gc["Distance"] == 22 and gc["Zoom"] == 2 and gc["Pitch"] == 45, gc
camera = next(c for c in cam["components"] if c["type"] == "Camera")["fields"]
assert abs(camera["fieldOfView"] - 45) < 1e-4 and abs(camera["farClipPlane"] - 200) < 1e-4, camera
d = [c - a for c, a in zip(cam["position"], after)]
assert abs(sum(x * x for x in d) ** 0.5 - 24) < 0.5, d  # Distance 22 + Zoom 2 from the point
PY
[ ! -s "$work/linux.console" ] || fail "a one-shot run wrote to the console: $(cat "$work/linux.console")"

run editor arttools --platform editor
check_shots editor 4

run series artseries
check_shots series 3
[ "$(cat "$work/series.console")" = "INFO: ShotScreen Finish" ] || fail "the series did not end on the console: $(cat "$work/series.console")"

# A console file that cannot be written stops the player before it starts.
out="$("$player" --root "$work/game" --frames 1 --console "$work/no/such/dir/c.txt" 2>&1)"
[ $? -eq 2 ] && grep -q "ovplayer: --console: cannot write $work/no/such/dir/c.txt" <<<"$out" \
    || fail "an unwritable console file was not refused: $out"
echo "ovplayer art tools tests passed"
