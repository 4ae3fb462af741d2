#!/usr/bin/env bash
# Light actors and bullets in the player, through the scripts' functions: a light NPC walking
# 3 units at 1.5 u/s reports its arrival (3, id) once, after about 2 s; "PushDeadEvent" on a
# light actor gives true twice; "CS_AddBullet"(7) twice gives nil the second time and the error
# line; a homing bullet calls "OVBulletManager.removeBullet" in every frame once it has arrived,
# until the script removes it, and its handle then reads nil and 0.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/light/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" >/dev/null || fail "cannot pack the demo's bundles"

frames=240
out="$(cd "$work/game" && "$player" --root . --frames $frames --dt 0.03125 --seed 5 2>&1)" || fail "run exited $?: $out"
grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
log=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${log[0]}" ] || fail "no log file"
log="${log[0]}"
grep "LUA: light:" "$log"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"
value_of() { grep -m1 "LUA: light: $1 " "$log" | sed "s/.*LUA: light: $1 //"; }

walk="$(value_of walk)"
[ -n "$walk" ] || fail "the script did not start"
[ "$(grep -c "LUA: light: move end " "$log")" = "1" ] || fail "the arrival was reported $(grep -c "LUA: light: move end " "$log") times"
[ "$(value_of "move end" | cut -d, -f1,2)" = "3,3001" ] || fail "arrival: $(value_of "move end")"
elapsed=$(( $(value_of "move end" | cut -d, -f3) - walk ))
# About 2 s of frames of 1/32 s: the walk starts in its frame and ends within 0.1 of the target.
[ "$elapsed" -ge 60 ] && [ "$elapsed" -le 66 ] || fail "arrival $elapsed frames after the start"

[ "$(value_of dead | cut -d, -f1,2)" = "true,true" ] || fail "PushDeadEvent twice: $(value_of dead)"
[ "$(value_of bullets | cut -d, -f1,2)" = "userdata,nil" ] || fail "CS_AddBullet(7) twice: $(value_of bullets)"
grep -q "AddBullet error : key 7 repeat" "$log" || fail "no repeat error line"

hits="$(grep "LUA: light: bullet hit " "$log" | sed 's/.*bullet hit //')"
[ "$(wc -l <<<"$hits")" = "3" ] || fail "arrival calls: $hits"
[ "$(cut -d, -f1 <<<"$hits" | sort -u)" = "8" ] || fail "arrival calls for another id: $hits"
first=$(head -1 <<<"$hits" | cut -d, -f2)
last=$(tail -1 <<<"$hits" | cut -d, -f2)
[ $((last - first)) = "2" ] || fail "not one call per frame: $hits"
# 2 units at 4 u/s: about half a second after the start.
fire="$(value_of fire)"
[ $((first - fire)) -ge 15 ] && [ $((first - fire)) -le 18 ] || fail "arrived $((first - fire)) frames after the shot"
[ "$(value_of "bullet after" | cut -d, -f1,2)" = "nil,0" ] || fail "the removed bullet's handle: $(value_of "bullet after")"
echo "ok"
