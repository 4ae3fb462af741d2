#!/usr/bin/env bash
# The camera rig in the player: the local player stands at (2, 0, 3) with a model; the start
# script reads the rig's parameters, tweens the distance (the scene dump shows the camera
# half-way after half the time), plays the camera clip "x" from "animation/x.bundle" (built
# here) and hears its end once, turns the yaw from 350 to 10 and asks the nonlinear back
# distance outside that mode. Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/camera/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" >/dev/null || fail "cannot pack the demo's bundles"
mkdir -p "$work/clip" "$work/game/Orvane/resource/animation"
cat > "$work/clip/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "name": "animation/x.bundle",
 "objects": [{"type": "animation", "name": "x", "length": 1}]}
JSON
"$bundler" pack "$work/clip" "$work/game/Orvane/resource/animation/x.bundle" >/dev/null || fail "cannot pack the clip"

dumps=()
for f in $(seq 205 230); do dumps+=(--scene-dump "$f:$work/dump$f.json"); done
out="$(cd "$work/game" && "$player" --root . --frames 400 --dt 0.03125 --seed 3 --local-player 2,0,3 "${dumps[@]}" 2>&1)" \
    || fail "run exited $?: $out"
grep -q "quit after 400 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
log=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${log[0]}" ] || fail "no log file"
log="${log[0]}"
grep "LUA: camera:" "$log"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"
value_of() { grep -m1 "LUA: camera: $1 " "$log" | sed "s/.*LUA: camera: $1 //"; }

[ "$(value_of "yaw pitch distance")" = "45,45,5" ] || fail "rig parameters: $(value_of "yaw pitch distance")"
[ "$(value_of target)" = "true,2,0,3" ] || fail "attach point: $(value_of target)"
start="$(value_of tween)"
[ -n "$start" ] || fail "the tween did not start"
half=$((start + 16))  # 16 frames of 1/32 s
[ -f "$work/dump$half.json" ] || fail "no dump for frame $half"
python3 - "$work/dump$half.json" <<'PY' || fail "the camera is not half-way in the dump of frame $half"
import json, math, sys
dump = json.load(open(sys.argv[1]))
objs = {o["path"]: o for s in dump["scenes"] for o in s["objects"]}
cam = objs.get("CameraAttachPoint/MainCamera")
assert cam, sorted(objs)[:20]
# The pose rule around (2, 0, 3): yaw 45, pitch 45, distance 6.5 (half of 5 to 8), height 0.4, zoom 2.
s = math.sqrt(0.5)
f = (s * s, -s, s * s)
p = [-6.5 * c for c in f]
d = [-p[0], 0.4 - p[1], -p[2]]
n = math.sqrt(sum(c * c for c in d))
want = [2 + p[0] - 2 * d[0] / n, p[1] - 2 * d[1] / n, 3 + p[2] - 2 * d[2] / n]
got = cam["position"]
assert all(abs(a - b) < 1e-3 for a, b in zip(got, want)), (got, want)
PY

[ "$(value_of "mode while playing")" = "3" ] || fail "the clip does not play in Watch: $(value_of "mode while playing")"
played="$(value_of play)"
[ "${played%%,*}" = "true" ] || fail "CS_PlayCamAnim answered ${played%%,*}"
at="${played##*,}"
[ "$(grep -c "LUA: camera: finish " "$log")" = "1" ] || fail "onAnimationFinish came $(grep -c "LUA: camera: finish " "$log") times"
fin="$(value_of finish)"
ended="${fin%%,*}"
[ "${fin##*,}" = "1" ] || fail "mode at the clip's end: $fin"
# The clip lasts 32 frames from its bundle's arrival a frame or two after the call.
[ $((ended - at)) -ge 32 ] && [ $((ended - at)) -le 35 ] || fail "the clip ended at frame $ended, asked for at $at"
[ "$(value_of "mode after clip")" = "1" ] || fail "mode after the clip"
[ "$(value_of "mode rotating")" = "9" ] || fail "CS_RotateYaw did not set the mode first"
rot="$(value_of "mode after rotate")"
[ "${rot%%,*}" = "1" ] || fail "RotateYaw did not end in Follow: $rot"
[ "$(value_of "back distance")" = "0" ] || fail "back distance outside Nonlinear: $(value_of "back distance")"
grep -q "OVCameraManager.GetBackMoveDistance error: CameraMode is not Nonlinear!" "$log" || fail "no back-distance error line"
echo "camera ok"
