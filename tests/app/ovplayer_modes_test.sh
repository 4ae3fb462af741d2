#!/usr/bin/env bash
# Loot drops and the scripted camera modes in the player, through the scripts' functions:
# CS_AddDrop numbers drops 1, 2 (the timed one wears the demo's drop model); CS_ClearDrop(true)
# reports each unpicked drop once; a free camera move with endCameraMode reports its finish once
# and ends in Follow, taking the short way from yaw 350 to 10; a nonlinear flight reports its
# arrival as (id, 1) and the return brings the old mode back; the back distance outside that mode
# is 0 with its error line.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/modes/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" >/dev/null || fail "cannot pack the demo's bundles"

out="$(cd "$work/game" && "$player" --root . --frames 400 --dt 0.03125 --seed 3 --local-player 2,0,3 2>&1)" \
    || fail "run exited $?: $out"
grep -q "quit after 400 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
log=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${log[0]}" ] || fail "no log file"
log="${log[0]}"
grep "LUA: modes:" "$log"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"
value_of() { grep -m1 "LUA: modes: $1 " "$log" | sed "s/.*LUA: modes: $1 //"; }
count_of() { grep -c "LUA: modes: $1 " "$log"; }

[ "$(value_of "back outside")" = "0" ] || fail "back distance outside Nonlinear: $(value_of "back outside")"
grep -q "OVCameraManager.GetBackMoveDistance error: CameraMode is not Nonlinear!" "$log" || fail "no error line"
[ "$(value_of drops)" = "1,2" ] || fail "drop ids: $(value_of drops)"
picked="$(grep "LUA: modes: picked " "$log" | sed 's/.*picked //' | cut -d, -f1 | tr '\n' ' ')"
[ "$picked" = "1 2 3 " ] || fail "each unpicked drop reported once: $picked"
[ "$(value_of timed | cut -d, -f1)" = "3" ] || fail "the next drop id after a clear: $(value_of timed)"
# Life 1, delay 0.5, the minimum stay 2: it flies after 3.5 s and, without an owner, is picked
# in the step after (frames of 1/32 s).
timed_frame="$(value_of timed | cut -d, -f2)"
picked3="$(grep "LUA: modes: picked 3," "$log" | sed 's/.*picked 3,//')"
[ "$(grep -c "LUA: modes: picked 3," "$log")" = "1" ] || fail "drop 3 picked $(grep -c "LUA: modes: picked 3," "$log") times"
elapsed=$((picked3 - timed_frame))
[ "$elapsed" -ge 112 ] && [ "$elapsed" -le 116 ] || fail "drop 3 picked $elapsed frames after it was made"
[ "$(count_of "freecam finish")" = "1" ] || fail "the free camera finished $(count_of "freecam finish") times"
[ "$(value_of "freecam finish" | cut -d, -f2)" = "1" ] || fail "not in Follow after the free camera"
[ "$(value_of "mode after freecam")" = "1,10" ] || fail "after the free camera: $(value_of "mode after freecam")"
[ "$(value_of "mode nonlinear")" = "8" ] || fail "nonlinear mode: $(value_of "mode nonlinear")"
[ "$(grep "LUA: modes: nonlinear " "$log" | tail -1 | sed 's/.*nonlinear //' | cut -d, -f1,2)" = "9,1" ] \
    || fail "arrival callback: $(grep "LUA: modes: nonlinear " "$log")"
[ "$(grep -c "LUA: modes: nonlinear 9,1," "$log")" = "1" ] || fail "arrival reported more than once"
[ "$(value_of "mode back")" = "1" ] || fail "the return did not bring Follow back: $(value_of "mode back")"
echo "ok"
