#!/usr/bin/env bash
# The demo story, run exactly as scripts/demo.sh runs it (scripts/run-demo.sh) with the test
# build's player: the milestone lines come in order, the run ends with exit code 0 and writes no
# error line but the quit's "Set Network Disconnected! " (the quit step always reports the
# connection closed), the skill's and the hit's effects are live at the hit, and the scene dump
# after the last frame holds the local player and the two villagers at home, no monster and no
# drop. A second run prints the same story. 60 frames on the demo still quit in the main loop.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"
run_demo="$demo/../../scripts/run-demo.sh"

# Scene dumps through the fight, the drop and the cutscene, beside the end's (extra options go to
# the player).
dumps=()
for f in $(seq 250 10 520); do dumps+=(--scene-dump "$f:$work/mid$f.json"); done
bash "$run_demo" "$player" "$bundler" "$work/run" "${dumps[@]}" >"$work/out.txt" 2>"$work/err.txt"
code=$?
cat "$work/out.txt"
[ $code -eq 0 ] || fail "the demo exited $code: $(cat "$work/err.txt")"
grep -q "^ovplayer: quit after [0-9]* frames in boot state 5$" "$work/out.txt" || fail "the player did not quit in the main loop"
dump="$work/run/scene-end.json"
grep -qF -- "--- the scene after the last frame: $dump" "$work/out.txt" || fail "the dump is not named"
grep -q -- "--- the log: $work/run/Orvane/resource/tempdata/ovgame.*\.log$" "$work/out.txt" || fail "the log is not named"

# Error lines on standard error: only the quit's report of the closed connection (its call
# stack follows on lines of its own).
errors="$(grep -E "^[0-9/]+ [0-9:]+: ERROR: " "$work/err.txt" | grep -vF "ERROR: Set Network Disconnected! ")"
[ -z "$errors" ] || fail "error lines on stderr: $errors"
[ "$(grep -cF "ERROR: Set Network Disconnected! " "$work/err.txt")" -eq 1 ] || fail "the quit's network line: $(cat "$work/err.txt")"

# The milestones, in this order (each a pattern of one whole line).
story="$(sed -n 's/^demo: //p' "$work/out.txt")"
milestones=(
  "the start dialog is shown: press Start"
  "Start pressed: loading the yard"
  "the yard is loaded: scene yard, floor f0, ground at height 0\.0, long wall blocks, gate is a channel"
  "the local player 1 stands at \(5\.5, 0\.0, 5\.0\), the camera on it"
  "the nav mesh finds villager 101 a way round the long wall: true"
  "the monster 201 came up to \(9\.0, 0\.0, 6\.5\), [0-9.]+ from the player"
  "the player walked by the keyboard from \(5\.5, 0\.0, 5\.0\) to \((8\.[0-9]), 0\.0, 5\.0\)"
  "the player tapped the monster 201 at \([0-9., -]+\) and casts skill 11"
  "the monster took 120 damage \(0 left\): playing hurt, the player in its attack"
  "the monster died at \(9\.0, 0\.0, 6\.5\), drop 2001 landed at \(9\.5, 0\.0, 6\.0\)"
  "the player picked up drop 2001 at \(8\.[0-9], 0\.0, 5\.0\)"
  "the camera followed the player in all [0-9]+ checks, at most 0\.[0-9]+ behind"
  "the cutscene yardend plays with 1 actor and its camera"
  "the cutscene yardend ended after [0-9]+ frames"
  "the story is over after [0-9]+ script updates: quitting"
)
last=0
for m in "${milestones[@]}"; do
  at="$(grep -n -m1 -E "^$m\$" <<<"$story" | cut -d: -f1)"
  [ -n "$at" ] || fail "missing milestone: $m"
  [ "$at" -gt "$last" ] || fail "out of order: $m"
  last="$at"
done
# The villagers and the monster's removal run beside the player's part: each once, before the
# cutscene.
cut="$(grep -n -m1 "^the cutscene yardend plays" <<<"$story" | cut -d: -f1)"
for m in "villager 101 walked from \(6\.0, 2\.0\) to \(1\.5, 10\.0\) and back" \
         "villager 102 walked from \(16\.0, 3\.0\) to \(20\.0, 15\.0\) and back" \
         "the monster's body faded out and it is gone from the yard"; do
  at="$(grep -n -E "^$m\$" <<<"$story" | cut -d: -f1)"
  [ "$(wc -w <<<"$at")" -eq 1 ] && [ "$at" -lt "$cut" ] || fail "expected once before the cutscene: $m"
done

# At the hit the skill's effect 301 and the hit effect 302 are live.
log="$(ls "$work"/run/Orvane/resource/tempdata/ovgame*.log)"
grep -q "DumpCurrentEffect InstanceId: [0-9]* ConfigId: 301, .* Caster: 1 0, Target: 201 2" "$log" || fail "no skill effect at the hit"
grep -q "DumpCurrentEffect InstanceId: [0-9]* ConfigId: 302, .* Caster: 201 2, Target: 1 0" "$log" || fail "no hit effect at the hit"

python3 - "$dump" <<'PY' || fail "the scene dump does not show the story's end"
import json, sys
dump = json.load(open(sys.argv[1]))
objs = [o for s in dump["scenes"] for o in s["objects"]]
def roots(name):
    return [o for o in objs if o["path"] == name and o["activeInHierarchy"]]
def near(o, x, z):
    return abs(o["position"][0] - x) < 0.05 and abs(o["position"][2] - z) < 0.05
hero = roots("hero(Clone)")
assert len(hero) == 1, "%d local players" % len(hero)
assert 8 <= hero[0]["position"][0] <= 9 and near(hero[0], hero[0]["position"][0], 5.0), hero[0]["position"]
villagers = roots("villager(Clone)")
assert len(villagers) == 2, "%d villagers" % len(villagers)
assert sorted((round(v["position"][0], 1), round(v["position"][2], 1)) for v in villagers) == [(6.0, 2.0), (16.0, 3.0)], \
    [v["position"] for v in villagers]
assert not roots("monster(Clone)"), "the monster is still there"
assert not [o for o in objs if o["path"].startswith("coin_drop")], "the drop is still there"
# The camera rig stands on the local player.
rig = [o for o in objs if o["path"] == "CameraAttachPoint"]
assert rig and near(rig[0], hero[0]["position"][0], hero[0]["position"][2]), rig and rig[0]["position"]
PY

# Through the run: the skill's slash and the hit's spark on the monster, the coin lying where it
# landed, then the cutscene's camera and villager 101's cutscene copy on stage at (10, 6).
python3 - "$work"/mid*.json <<'PY' || fail "the dumps through the run do not show the fight, the drop and the cutscene"
import json, sys
seen = set()
for path in sys.argv[1:]:
    dump = json.load(open(path))
    objs = {}
    for s in dump["scenes"]:
        for o in s["objects"]:
            if o["activeInHierarchy"]:
                objs.setdefault(o["path"], []).append(o["position"])
    def at(name, x, y, z):
        return any(abs(p[0] - x) < 0.05 and abs(p[1] - y) < 0.05 and abs(p[2] - z) < 0.05 for p in objs.get(name, []))
    if at("skill_slash(Clone)", 9, 0, 6.5) and at("hit_spark(Clone)", 9, 1.2, 6.5) and at("monster(Clone)", 9, 0, 6.5):
        seen.add("fight")
    if at("coin_drop(Clone)", 9.5, 0, 6.0) and "monster(Clone)" not in objs:
        seen.add("drop")
    if "yardcam/Camera" in objs and at("villager(Clone)", 10, 0, 6):
        seen.add("cutscene")
assert seen == {"fight", "drop", "cutscene"}, sorted(seen)
PY

# A second run tells the same story, line for line (the run is seeded).
bash "$run_demo" "$player" "$bundler" "$work/again" >"$work/out2.txt" 2>/dev/null || fail "the second run failed"
diff <(sed -n 's/^demo: //p' "$work/out.txt" | grep -v "OVGameClient.init") \
     <(sed -n 's/^demo: //p' "$work/out2.txt" | grep -v "OVGameClient.init") >"$work/diff.txt" ||
  fail "the second run's story differs: $(cat "$work/diff.txt")"

# The demo tree played for 60 frames only still quits cleanly in the main loop.
out="$("$player" --root "$work/again" --frames 60 --dt 0.033333 2>&1)" || fail "60 frames exited $?: $out"
grep -q "quit after 60 frames in boot state 5" <<<"$out" || fail "60 frames did not reach the main loop: $out"
echo "ovplayer demo story tests passed"
