#!/usr/bin/env bash
# Actors on the ground in the player, in the demo's yard (examples/demo-src): floor f0 whose chunk
# holds the gate, channel 1 (function 42, closed in the floor map) at x 10-12, z 19-19.5; the nav
# mesh built from the box colliders, around the long wall at x 3-4, z 4-14; the villager model
# with its capsule collider. NPC 101 (speed 2) moves one unit and reports its end once, the frame
# after it arrived; NPC 102 (a model, so an agent) walks the path around the wall with one end
# call; NPC 103 walks into the gate and the scripts hear of the closed channel.
# With "stick" as a third argument the same yard hosts the local player instead: held W at camera
# yaw 0 walks it along +z through the input manager, the stick and the nav mesh.
# Arguments: the ovplayer binary, the demo tree[, stick].
mode="${3:-ground}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
if [ "$mode" = stick ]; then
  cp "$here/ground/stick.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
else
  cp "$here/ground/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
fi
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"
walls='next(r for r in d["scenes"][0]["roots"] if r["name"] == "Walls")["children"]'
demo_source_has scene/yard.bundle manifest.json \
  "any(w['name'] == 'long wall' and w['position'] == [3.5, 1, 9] and w['components'][0]['fields']['size'] == [1, 2, 10] for w in $walls)" \
  "the long wall at x 3-4, z 4-14"
demo_source_has voxel/mapdata_f0.bundle f0-layout.json \
  "d['channels']['g'] == dict(d['channels']['g'], open=False, function=42) and d['rows'][9][20:24] == 'gggg'" \
  "the closed gate (function 42) at x 10-12, z 19-19.5"

if [ "$mode" = stick ]; then
  printf '%s' '{"frames": [{"frame": 200, "keys_down": ["W"]}, {"frame": 230, "keys_up": ["W"]}]}' >"$work/input.json"
  out="$("$player" --root "$work/game" --frames 260 --dt 0.033333 --input-script "$work/input.json" 2>&1)" ||
    fail "run exited $?: $out"
  grep -q "quit after 260 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
  logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
  [ -f "${logs[0]}" ] || fail "no log file written"
  ! grep -Eq "LuaScriptError|Exception" "${logs[0]}" || fail "script errors: $(grep -E "LuaScriptError|Exception" "${logs[0]}")"
  lines="$(grep "LUA: st:" "${logs[0]}" | sed 's/.*LUA: st: //')"
  ready="$(grep -m1 '^ready ' <<<"$lines" | cut -d' ' -f2)"
  [ -n "$ready" ] && [ "${ready%.*}" -lt 195 ] || fail "the player was not ready before W: $(head -5 <<<"$lines")"
  pos() { grep -m1 "^pos $1.0000 " <<<"$lines" | cut -d' ' -f3-; }
  before="$(pos 199)" after="$(pos 240)"
  [ -n "$before" ] && [ -n "$after" ] || fail "no positions: $(tail -5 <<<"$lines")"
  echo "before W: $before, after: $after"
  awk -v b="$before" -v a="$after" 'BEGIN { split(b, p, " "); split(a, q, " ");
    dx = q[1] - p[1]; dz = q[2] - p[2]; if (dx < 0) dx = -dx;
    exit !(dz > 1 && dx < 0.05) }' || fail "W did not walk the player along +z: $before -> $after"
  echo "ovplayer stick tests passed"
  exit 0
fi
out="$("$player" --root "$work/game" --frames 400 --dt 0.033333 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 400 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="${logs[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors: $(grep -E "LuaScriptError|Exception" "$log")"
lines="$(grep "LUA: gr:" "$log" | sed 's/.*LUA: gr: //')"
echo "$lines"
value_of() { grep -m1 "^$1 " <<<"$lines" | sed "s/^$1 //"; }
count_of() { grep -c "^$1" <<<"$lines"; }

[ "$(value_of changeFloor)" = "true" ] || fail "floor f0 not chosen"
# 101: one end call, with the update count at which the scripts first saw it on the target:
# the actors step after the scripts, so the end came in the frame after the arrival.
[ "$(count_of "end 3 101 ")" = 1 ] || fail "101 ended $(count_of "end 3 101 ") times"
[ -n "$(value_of "at target 101")" ] || fail "101 never reached its target"
[ "$(value_of "end 3 101")" = "$(value_of "at target 101")" ] || fail "101's end is not the frame after its arrival"
# 102: the path exists, goes around the wall and ends once on the target.
[ "$(value_of "findpath 102")" = "true" ] || fail "no path for 102"
[ "$(count_of "through the wall")" = 0 ] || fail "102 walked through the wall: $(value_of "through the wall")"
[ -n "$(value_of "at target 102")" ] || fail "102 never reached its target"
[ "$(count_of "end 3 102 ")" = 1 ] || fail "102 ended $(count_of "end 3 102 ") times"
# 103: the closed channel.
[ "$(value_of "channel 103")" = "42" ] || fail "no closed channel for 103: $(value_of "channel 103")"
echo "ovplayer ground tests passed"
