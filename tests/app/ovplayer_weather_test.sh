#!/usr/bin/env bash
# Weather, dark mode and the scene globals in the player, in the demo's yard and floor f0 with an
# OVSceneObjectOptimize over two effect children and a player light, a renderer under a grey
# OVSceneColorConfig, and the rain effect 10035. The log and the scene
# dumps show: the effect children inactive after "CS_SetSceneGraphic"(1); the material grey from
# the load end; an instant light rain putting 10035 among the live effects at once and
# "_WeatherColorR" 0.5 with the fog into the next frame; a 2 s change half-way at 1 s with the
# rain gone; the dark mode at grey 0.5 after 0.25 s and 1 with the forced colour 0.5 from 0.5 s,
# ended at once by "CS_ClearSceneDarkMode" and by a scene change; no path point without a path;
# a jump under a gravity of 20 landing about 0.6 s later; "CS_QuitGame" ending the run through
# "OVGameClient.onAppQuit" with exit code 0.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/weather/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# The demo's yard with the weather's objects added in a copy: an OVSceneObjectOptimize over two
# effect children and a player light, and a renderer under a grey OVSceneColorConfig. "plain", a
# scene of one empty object, is where the run changes to at the end.
export level='{"name": "level", "components": [
    {"type": "OVSceneObjectOptimize", "fields": {"EffectParent": "effects", "PlayerLight": "light"}}],
  "children": [
    {"name": "effects", "children": [{"name": "fx1"}, {"name": "fx2"}]},
    {"name": "light", "components": [{"type": "Light", "fields": {"color": [0.9, 0.8, 0.7, 1]}}]}]}'
export ground='{"name": "ground", "components": [
    {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "groundmat"}]}},
    {"type": "OVSceneColorConfig", "fields": {"DefaultColor": [0.5, 0.5, 0.5, 1]}}]}'
pack_demo_copy scene/yard.bundle manifest.json '
d.setdefault("objects", []).append({"type": "material", "name": "groundmat", "shader": "Custom/Scene/Diffuse"})
d["scenes"][0]["roots"] += [json.loads(os.environ["level"]), json.loads(os.environ["ground"])]'
pack scene/plain.bundle '{"format": "ovbundle", "version": 1, "scenes": [{"name": "plain", "roots": [{"name": "nothing"}]}]}'
cat >"$work/game/gameconfig/oveffect.cfg" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<EffectConfig>
  <Effect><ID>10035</ID><Life>0</Life><Instance><Type>Stand</Type><Path>effect/rain.bundle</Path></Instance></Effect>
</EffectConfig>
XML
rm -f "$work/game/gameconfig/oveffect.data"

dumps=()
for f in 180 $(seq 199 202) $(seq 285 300) $(seq 338 360) 399 400 401 503 504 505; do
  dumps+=(--scene-dump "$f:$work/dump$f.json")
done
out="$(cd "$work/game" && "$player" --root . --frames 900 --dt 0.03125 --seed 3 "${dumps[@]}" 2>&1)"
code=$?
[ "$code" = 0 ] || fail "run exited $code: $out"
grep -Eq "quit after 56[0-9] frames in boot state 5" <<<"$out" || fail "CS_QuitGame did not end the run: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file"
log="${logs[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"
lines="$(grep -E "LUA: wx:|DumpCurrentEffect" "$log" | sed 's/^.*: INFO: //; s/^LUA: wx: /wx: /')"
echo "$lines"
line() { grep -m1 -- "$1" <<<"$lines"; }
field() { awk -v n="$2" '{ print $n }' <<<"$1"; }

loaded="$(field "$(line '^wx: loaded yard ')" 4)"
[ -n "$loaded" ] && [ "$loaded" -lt 180 ] || fail "the yard did not load before frame 180: $loaded"
grep -q '^wx: quit ' <<<"$lines" || fail "OVGameClient.onAppQuit was not called"
[ "$(field "$(line '^wx: navpoint ')" 3)" = 0 ] || fail "a path point without a path: $(line '^wx: navpoint ')"

# The rain is live right after the instant change and gone after the next one.
first="$(awk '/DumpCurrentEffect Total Count/ { n++ } n == 1' <<<"$lines")"
second="$(awk '/DumpCurrentEffect Total Count/ { n++ } n == 2' <<<"$lines")"
grep -q 'ConfigId: 10035' <<<"$first" || fail "the rain is not live after the change: $first"
! grep -q 'ConfigId: 10035' <<<"$second" || fail "the rain outlived the next change: $second"

# The jump under a gravity of 20: about 0.6 s (19 frames of 1/32 s) from take-off to landing.
if grep -q '^wx: netjump absent' <<<"$lines"; then
  echo "NOTICE: the player has no CS_NetJump method on this build; the jump is not checked here"
else
  up="$(field "$(line '^wx: jump true ')" 5)"
  down="$(field "$(line '^wx: jump false ')" 5)"
  [ -n "$up" ] && [ -n "$down" ] || fail "the jump did not start and land: $lines"
  awk -v u="$up" -v d="$down" 'BEGIN { t = (d - u) / 32; exit !(t > 0.5 && t < 0.7) }' ||
    fail "the jump under gravity 20 did not land about 0.6 s later: $up -> $down"
fi

python3 - "$work" <<'PY' || fail "the scene dumps do not show the weather, the dark mode and the pruning"
import json, sys
work = sys.argv[1]
dumps = {}
for f in [180] + list(range(199, 203)) + list(range(285, 301)) + list(range(338, 361)) + [399, 400, 401, 503, 504, 505]:
    d = json.load(open(f"{work}/dump{f}.json"))
    dumps[d["frame"]] = d

def objects(d):
    return {o["path"]: o for s in d["scenes"] for o in s["objects"]}

def comp(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)

def near(a, b, e=1e-4):
    return all(abs(x - y) <= e for x, y in zip(a, b)) and len(a) == len(b)

def weather(d):
    g = d["shaderGlobalFloats"]
    return [g.get("_WeatherColorR"), g.get("_WeatherColorG"), g.get("_WeatherColorB")]

def fog(d):
    f = d["fog"]
    return f["color"][:3] + [f["start"], f["end"]]

def light(d):
    return comp(objects(d)["level/light"], "Light")["fields"]["color"][:3]

def dark(d):
    g = d["shaderGlobalFloats"]
    return g.get("_SceneGray"), g.get("_UseForceSceneColor"), d["shaderGlobalColors"].get("_ForceSceneColor")

ok = True
def check(cond, what):
    global ok
    if not cond:
        print("FAIL:", what)
        ok = False

d = dumps[180]
objs = objects(d)
check(not objs["level/effects/fx1"]["activeSelf"] and not objs["level/effects/fx2"]["activeSelf"],
      "the effect children are active at the low level")
mat = comp(objs["ground"], "MeshRenderer")["fields"]["materials"][0]["properties"]
check(near(mat.get("_WeatherColor", []), [0.5, 0.5, 0.5, 1]), f"the ground's colour: {mat}")
check(near(weather(d), [1, 1, 1]), f"sunshine's colour: {weather(d)}")

check(near(weather(dumps[200]), [1, 1, 1]), f"the colour moved in the call's frame: {weather(dumps[200])}")
check(near(weather(dumps[201]), [0.5, 0.5, 0.5]), f"the rain's colour the next frame: {weather(dumps[201])}")
check(near(fog(dumps[201]), [0.2, 0.3, 0.4, 10, 50]), f"the rain's fog: {fog(dumps[201])}")
check(dumps[201]["fog"]["on"] in (True, False), "the fog switch is dumped")
check(near(light(dumps[201]), [1, 0, 0]), f"the rain's light: {light(dumps[201])}")

# Called at 260, delivered at 261: 1 s (32 frames) later at 292, half-way.
check(near(weather(dumps[292]), [0.75, 0.75, 0.75]), f"half-way at 1 s: {weather(dumps[292])}")
check(near(fog(dumps[292]), [0.4, 0.5, 0.6, 30, 90]), f"the fog half-way: {fog(dumps[292])}")
check(near(light(dumps[292]), [0.5, 0, 0.5]), f"the light half-way: {light(dumps[292])}")

# Dark mode from 340: grey 1/16 a frame.
check(near([dark(dumps[340])[0]], [0.0625]), f"the ramp's first frame: {dark(dumps[340])}")
gray, use, force = dark(dumps[347])
check(near([gray, use], [0.5, 1]) and near(force, [0.75, 0.75, 0.75, 1]), f"at 0.25 s: {dark(dumps[347])}")
for f in (355, 360):
    gray, use, force = dark(dumps[f])
    check(near([gray, use], [1, 1]) and near(force, [0.5, 0.5, 0.5, 1]), f"from 0.5 s ({f}): {dark(dumps[f])}")
for f in (400, 504, 505):
    gray, use, force = dark(dumps[f])
    check(near([gray, use], [0, 0]) and near(force, [1, 1, 1, 1]), f"ended at once ({f}): {dark(dumps[f])}")
check(dark(dumps[503])[0] > 0, f"no ramp before the scene change: {dark(dumps[503])}")
sys.exit(0 if ok else 1)
PY
echo "ovplayer weather tests passed"
