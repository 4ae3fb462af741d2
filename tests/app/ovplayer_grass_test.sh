#!/usr/bin/env bash
# Grass and the scene scripts in the player, in the demo's yard with added: "Grass" with a mesh
# renderer, a 4 x 2 flip-book at 4 frames a second without loop, a fader with its defaults, a
# clip kept moving on unscaled time, and a lift with an `elevator` trigger. The input script
# walks the local player with W; NPC 102, whose model carries an agent, walks through the lift.
# The scene dumps show the grass material's "_Trajectory" and its "_CameraPos" at the camera,
# the flip-book at (0.75, 0) from 2 s on, the fader's "_Color" alpha 0.5 at 0.5 s and the clip
# moving after the time scale went to 0; the engine console has "elevator", then "elevator exit".
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/grass/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
# The grass values: a role radius of 0.75 and a cycle of 1 s bending fully all along.
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<internal>'
  echo '  <Grass PushForce="1" BackFactor="1" TotalTime="1" RoleRadius="0.75" SpeedFactor="1">'
  for i in $(seq 0 100); do echo "    <GrassMove$i DistanceRate=\"1\"/>"; done
  echo '  </Grass>'
  echo '</internal>'
} >"$work/game/gameconfig/ovinternal.cfg"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# The demo's yard with the grass and scene-script objects added in a copy (its own nav mesh, built
# from the colliders, stays), the demo's floor f0, the hero for the local player and a copy of the
# villager whose model carries a (disabled) agent.
export extra='{"objects": [
    {"type": "material", "name": "grassmat", "shader": "Custom/Grass"},
    {"type": "material", "name": "flipmat", "shader": "Custom/Scene/Diffuse"},
    {"type": "material", "name": "glowmat", "shader": "Custom/Effect", "colors": {"_Color": [1, 1, 1, 1]}},
    {"type": "animation", "name": "spin", "length": 4, "wrapMode": "Loop",
     "curves": [{"path": "needle", "property": "localPosition.x", "keys": [[0, 0, 1, 1], [4, 4, 1, 1]]}]}],
  "roots": [
    {"name": "Grass", "children": [{"name": "tuft", "position": [10, 0, 6],
      "components": [{"type": "MeshRenderer", "fields": {"materials": [{"$ref": "grassmat"}]}}]}]},
    {"name": "flip", "components": [
      {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "flipmat"}]}},
      {"type": "FrameMaterials", "fields": {"TileX": 4, "TileY": 2, "FPS": 4, "Loop": false}}]},
    {"name": "glow", "components": [
      {"type": "MeshRenderer", "fields": {"materials": [{"$ref": "glowmat"}]}},
      {"type": "Script_FadeInOut_new"}]},
    {"name": "spinner", "components": [
      {"type": "Animation", "fields": {"clip": {"$ref": "spin"}, "playAutomatically": true}},
      {"type": "AnimationNoTimeScale"}], "children": [{"name": "needle"}]},
    {"name": "lift", "position": [2, 0, 6], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
      {"type": "elevator"}]}]}'
pack_demo_copy scene/yard.bundle manifest.json '
e = json.loads(os.environ["extra"])
d.setdefault("objects", []).extend(e["objects"])
d["scenes"][0]["roots"] += e["roots"]'
pack_demo_copy actor/villager.bundle manifest.json '
d["objects"][0]["root"]["components"].append({"type": "NavMeshAgent", "fields": {"enabled": False}})'

printf '%s' '{"frames": [{"frame": 200, "keys_down": ["W"]}, {"frame": 230, "keys_up": ["W"]}]}' >"$work/input.json"
dumps=()
for f in $(seq 24 110) $(seq 120 10 410) $(seq 430 4 470); do dumps+=(--scene-dump "$f:$work/dump$f.json"); done
out="$(cd "$work/game" && "$player" --root . --frames 480 --dt 0.03125 --input-script "$work/input.json" \
         --console "$work/console.txt" "${dumps[@]}" 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 480 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
! grep -Eq "LuaScriptError|Exception" "${logs[0]}" || fail "script errors: $(grep -E "LuaScriptError|Exception" "${logs[0]}")"
lines="$(grep "LUA: gr:" "${logs[0]}" | sed 's/.*LUA: gr: //')"
ready="$(grep -m1 '^ready ' <<<"$lines" | cut -d' ' -f2)"
[ -n "$ready" ] && [ "${ready%.*}" -lt 195 ] || fail "the actors were not ready before W: $(head -5 <<<"$lines")"

# The lift's trace, in the engine console and nowhere in the game log.
[ -f "$work/console.txt" ] || fail "no console file"
trace="$(grep -E "elevator" "$work/console.txt" | sed -E 's/.*(elevator( exit)?|elevatorquit)$/\1/' | tr '\n' ';')"
[ "$trace" = "elevator;elevator exit;" ] || fail "console trace: $trace ($(cat "$work/console.txt"))"
! grep -q "elevator" "${logs[0]}" || fail "the lift wrote to the game log"

python3 - "$work" <<'PY' || fail "the scene dumps do not show the grass and the scene scripts"
import glob, json, re, sys
work = sys.argv[1]
frames = sorted(int(re.search(r"dump(\d+)", f).group(1)) for f in glob.glob(f"{work}/dump*.json"))

def load(frame):
    dump = json.load(open(f"{work}/dump{frame}.json"))
    return {o["path"]: o for s in dump["scenes"] for o in s["objects"]}

def comp(obj, kind):
    return next((c for c in obj["components"] if c["type"] == kind), None)

def mat(obj):
    return comp(obj, "MeshRenderer")["fields"]["materials"][0]

def close(a, b, eps=1e-3):
    return all(abs(x - y) <= eps for x, y in zip(a, b))

dumps = {f: load(f) for f in frames}
loaded = [f for f in frames if "glow" in dumps[f]]
assert loaded, "the yard never loaded"

# The fader: alpha 0.5 at 0.5 s of its own time, 1 at 1.5 s.
seen = {}
for f in loaded:
    fader = comp(dumps[f]["glow"], "Script_FadeInOut_new")["fields"]
    seen[round(fader["m_Elapse"], 4)] = mat(dumps[f]["glow"])["properties"]["_Color"][3]
assert 0.5 in seen and abs(seen[0.5] - 0.5) < 1e-4, f"fader at 0.5 s: {seen.get(0.5)}"
assert 1.5 in seen and abs(seen[1.5] - 1) < 1e-4, f"fader at 1.5 s: {seen.get(1.5)}"

# The flip-book, on the same clock: (0.75, 0) from 2 s on, not before 1.9 s.
for f in loaded:
    t = comp(dumps[f]["glow"], "Script_FadeInOut_new")["fields"]["m_Elapse"]
    offset = mat(dumps[f]["flip"])["textureTransforms"]["_MainTex"]["offset"]
    if t >= 2:
        assert close(offset, [0.75, 0], 1e-6), f"frame {f} at {t}: {offset}"
    if t < 1.9:
        assert not close(offset, [0.75, 0], 1e-6), f"frame {f} at {t}: already {offset}"

# The grass material after the walk: the trajectory texture and the camera's position.
last = dumps[frames[-1]]
grass = mat(last["Grass/tuft"])["properties"]
assert grass.get("_Trajectory") == "GrassTrajectory", grass
cams = [o for o in last.values() if comp(o, "Camera") and o["path"].endswith("MainCamera")]
assert any(close(grass["_CameraPos"][:3], o["position"]) for o in cams), (grass["_CameraPos"], [o["position"] for o in cams])
assert grass["_CameraPos"][3] == 0 and grass["_CameraDir"][3] == 0

# The clip moves on after the time scale went to 0 (frame 420).
xs = [dumps[f]["spinner/needle"]["position"][0] for f in frames if f >= 430]
assert xs[-1] != xs[0], f"the clip stood still: {xs}"
print("dumps ok")
PY
echo "ovplayer grass tests passed"
