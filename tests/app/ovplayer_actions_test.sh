#!/usr/bin/env bash
# Action states in the player through the scripts' API, in the demo's yard on its floor f0 raised
# to height 1: hurts with hit points 1.0 and 0.2 number the second first, 0.2 s after
# the push, and a miss is still post-processed; the local player's 3 s flight starts and ends 3 s
# apart, its height above the line at 1.5 s; the network roll CS_NetJump(2) reports kind 2 and
# lands about 1.22 s later with a fall of about 0 (skipped, with a notice, while the player has
# no "CS_NetJump" method); an intonation's reply plays its end clip and its looping caster effect
# leaves the effect dump.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/actions/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# The demo's yard, its floor f0 raised to height 1 in a copy (the flight's line then lies above
# the ground's zero), and the hero model (its looping "run" held, "attack" as the end clip).
pack_demo_copy voxel/mapdata_f0.bundle f0-layout.json 'd["height"] = 1.0'
cat >"$work/game/gameconfig/oveffect.cfg" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<EffectConfig>
  <Effect><ID>501</ID><Life>0</Life><Instance><Type>Stand</Type><Path>effect/loop.bundle</Path></Instance></Effect>
</EffectConfig>
XML
rm -f "$work/game/gameconfig/oveffect.data"

frames=330
out="$("$player" --root "$work/game" --frames $frames --dt 0.033333 --seed 1 2>&1)" || fail "run exited $?: $out"
grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file"
! grep -Eq "LuaScriptError|Exception" "${logs[0]}" || fail "script errors: $(grep -E "LuaScriptError|Exception" "${logs[0]}")"
log="$(grep -E "LUA: act:|DumpCurrentEffect" "${logs[0]}" | sed 's/^.*: INFO: //; s/^LUA: act: /act: /')"
echo "$log"
near() { awk -v a="$1" -v b="$2" -v e="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= e) }'; }
field() { awk -v n="$2" '{ print $n }' <<<"$1"; }
line() { grep -m1 -- "$1" <<<"$log"; }

start="$(field "$(line '^act: start ')" 3)"
[ -n "$start" ] || fail "the actors never arrived"
# Hurts: the 0.2 record is numbered first, 0.2 s after the push; the 1.0 record a second after.
nums="$(grep '^act: num 1 ' <<<"$log")"
[ "$(field "$(sed -n 1p <<<"$nums")" 4)" = 20 ] || fail "the 0.2 record was not numbered first: $nums"
# The push is taken in the actor's next update: within two frames.
near "$(field "$(sed -n 1p <<<"$nums")" 5)" "$(awk -v s="$start" 'BEGIN { print s + 0.2 }')" 0.07 ||
  fail "the first number is not 0.2 s after the push: $nums"
[ "$(field "$(grep ' 100 ' <<<"$nums")" 5)" != "" ] || fail "the 1.0 record was not numbered: $nums"
near "$(field "$(grep ' 100 ' <<<"$nums")" 5)" "$(awk -v s="$start" 'BEGIN { print s + 1 }')" 0.07 ||
  fail "the second number is not 1 s after the push: $nums"
grep -q '^act: post 2 7 ' <<<"$log" || fail "the miss was not post-processed"
grep -q '^act: num 3 7 ' <<<"$log" || fail "the miss was not numbered as a miss"

# The flight: 3 s from start to end, kind 0, 2 above the line half way.
fs="$(field "$(line '^act: flyStart ')" 3)"
fe_line="$(line '^act: flyEnd ')"
[ -n "$fs" ] && [ -n "$fe_line" ] || fail "the flight did not start and end"
[ "$(field "$fe_line" 3)" = 0 ] || fail "onEndSpecialMove kind: $fe_line"
near "$(field "$fe_line" 4)" "$(awk -v s="$fs" 'BEGIN { print s + 3 }')" 0.05 || fail "the flight did not last 3 s"
near "$(field "$(line '^act: fly mid ')" 5)" 2 0.01 || fail "not 2 above the line at 1.5 s: $(line '^act: fly mid ')"

# The network roll.
if grep -q '^act: netjump absent' <<<"$log"; then
  echo "NOTICE: the player has no CS_NetJump method on this build; the roll's landing is checked by the C++ tests only"
else
  up="$(line '^act: jump true ')"
  down="$(line '^act: jump false ')"
  [ "$(field "$up" 4)" = 2 ] || fail "the roll's kind: $up"
  [ "$(field "$down" 4)" = 0 ] || fail "the landing's kind: $down"
  near "$(field "$down" 5)" 0 0.05 || fail "the fall height: $down"
  near "$(field "$down" 6)" "$(awk -v s="$(field "$up" 6)" 'BEGIN { print s + 1.2245 }')" 0.05 ||
    fail "not landed about 1.22 s after the take-off: $up / $down"
fi

# The intonation: its looping effect is live, then the reply plays the end clip and the effect is gone.
reply="$(line '^act: reply ')"
[ "$(field "$reply" 6)" = true ] || fail "the end clip does not play: $reply"
dumps="$(grep -c 'DumpCurrentEffect Total Count' <<<"$log")"
[ "$dumps" = 2 ] || fail "two dumps expected: $log"
first="$(awk '/DumpCurrentEffect Total Count/ { n++ } n == 1' <<<"$log")"
second="$(awk '/DumpCurrentEffect Total Count/ { n++ } n == 2' <<<"$log")"
grep -q 'ConfigId: 501' <<<"$first" || fail "the intonation's effect is not live: $first"
! grep -q 'ConfigId: 501' <<<"$second" || fail "the intonation's effect outlived the reply: $second"
echo "ovplayer action tests passed"
