#!/usr/bin/env bash
# Effects in the player: a broken "gameconfig/oveffect.data" falls back to a valid
# "gameconfig/oveffect.cfg"; the start script plays effects under the count limit, lets one of
# Life 1 run out and empties the live table with level 2. The dump lines are checked exactly.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
cp "$here/effects/ovgameclient.lua" "$work/game/gameconfig/lua/ovgameclient.lua"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" >/dev/null || fail "cannot pack the demo's bundles"

# Two records declared; the first (id 900, no sub-effects) is whole, the file ends inside the second.
printf '\x02\x00\x00\x00\x84\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x85\x03\x00' \
    >"$work/game/gameconfig/oveffect.data"
cat >"$work/game/gameconfig/oveffect.cfg" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<EffectConfig>
  <Effect><ID>501</ID><Life>0</Life><Instance><Type>Stand</Type><Path>effect/loop.bundle</Path></Instance></Effect>
  <Effect><ID>502</ID><Life>1</Life><Instance><Type>Stand</Type><Path>effect/once.bundle</Path></Instance></Effect>
  <Effect><ID>503</ID><Life>2</Life></Effect>
</EffectConfig>
XML

out="$("$player" --root "$work/game" --frames 120 --dt 0.033333 --seed 1 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 120 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file"
log="${logs[0]}"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors: $(grep -E "LuaScriptError|Exception" "$log")"
value_of() { grep -m1 "LUA: effects: $1 " "$log" | sed "s/.*LUA: effects: $1 //"; }

[ "$(value_of count)" = "3" ] || fail "count: $(grep 'effects:' "$log")"
[ "$(value_of ids)" = "0,501,502,503,0" ] || fail "ids by index: $(value_of ids)"
[ "$(value_of player)" = "userdata" ] || fail "the local player was not added: $(value_of player)"
[ "$(value_of plays)" = "1,2,-1" ] || fail "plays under the count limit: $(value_of plays)"
[ "$(value_of ground)" = "3" ] || fail "forced ground play: $(value_of ground)"
[ "$(value_of life)" = "1,true,false" ] || fail "life and loop answers: $(value_of life)"
[ "$(value_of "at half a second")" = "1" ] || fail "the Life 1 effect left early"
[ "$(value_of "after a second and a half")" = "0" ] || fail "the Life 1 effect is still live"
[ "$(value_of "after level 2")" = "-1,4" ] || fail "plays after level 2: $(value_of "after level 2")"

dump="$(grep "DumpCurrentEffect" "$log" | sed 's/^.*: INFO: //')"
expected='DumpCurrentEffect Total Count: 3/2 Team Effect Count: 0/0
DumpCurrentEffect InstanceId: 1 ConfigId: 501, CasterPos: (0.0, 0.0, 0.0), TargetPos: (1.0, 3.0, 2.0), IsTeamEffect: False, Caster: 0 -1, Target: 0 -1
DumpCurrentEffect InstanceId: 2 ConfigId: 501, CasterPos: (0.0, 0.0, 0.0), TargetPos: (1.0, 3.0, 2.0), IsTeamEffect: False, Caster: 0 -1, Target: 0 -1
DumpCurrentEffect InstanceId: 3 ConfigId: 502, CasterPos: (0.0, 0.0, 0.0), TargetPos: (4.0, -99999.0, 5.0), IsTeamEffect: False, Caster: 0 -1, Target: 0 -1
DumpCurrentEffect Total Count: 2/2 Team Effect Count: 0/0
DumpCurrentEffect InstanceId: 1 ConfigId: 501, CasterPos: (0.0, 0.0, 0.0), TargetPos: (6.0, -99999.0, 7.0), IsTeamEffect: False, Caster: 0 -1, Target: 0 -1
DumpCurrentEffect InstanceId: 2 ConfigId: 501, CasterPos: (0.0, 0.0, 0.0), TargetPos: (8.0, -99999.0, 9.0), IsTeamEffect: False, Caster: 0 -1, Target: 0 -1
DumpCurrentEffect Total Count: 0/2 Team Effect Count: 0/0'
[ "$dump" = "$expected" ] || fail "dump lines differ:
$dump"
echo "ovplayer effects tests passed"
