#!/usr/bin/env bash
# A monster removed by the scripts from inside its own step, in the player: with the monster
# pool full (30 idle), the last of 31 monsters is killed and its death callback
# "OVActorManager.destroyActor" removes it. The run must go on to its last frame, the callback
# must come once, and afterwards the removed monster's handle is dead while a new one works.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/selfremoval/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" >/dev/null || fail "cannot pack the demo's bundles"

# The death without a "dead" clip: 3 s before the fade, 1.8 s of fade, then the callback.
frames=200
out="$(cd "$work/game" && "$player" --root . --frames $frames --dt 0.033333 --seed 1 2>&1)"
rc=$?
[ $rc = 0 ] || fail "run exited $rc: $(tail -20 <<<"$out")"
grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
log=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${log[0]}" ] || fail "no log file"
log="${log[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"
value_of() { grep -m1 "LUA: removal: $1 " "$log" | sed "s/.*LUA: removal: $1 //"; }
lines() { grep "LUA: removal:" "$log"; }

[ "$(value_of "dead pushed" | cut -d, -f1)" = "true" ] || fail "the kill: $(lines)"
[ "$(grep -c "LUA: removal: destroyActor " "$log")" = "1" ] || fail "destroyActor calls: $(lines)"
[ "$(value_of destroyActor | cut -d, -f1,2)" = "31,1" ] || fail "destroyActor: $(lines)"
elapsed=$(( $(value_of destroyActor | cut -d, -f3) - $(value_of "dead pushed" | cut -d, -f2) ))
[ "$elapsed" -ge 140 ] && [ "$elapsed" -le 150 ] || fail "destroyed $elapsed frames after the kill, not about 4.8 s"
[ "$(value_of after | cut -d, -f1-3)" = "0,userdata,1" ] || fail "after the removal: $(lines)"
echo "ovplayer self-removal test passed"
