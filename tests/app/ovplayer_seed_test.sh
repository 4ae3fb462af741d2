#!/usr/bin/env bash
# A run without --seed writes the seed it took from the clock to the log file, and a rerun with
# that seed repeats it: the same script lines and the same scene dump. Arguments: the ovplayer
# binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

cp -r "$demo" "$work/game"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

# Each run on a fresh copy of the tree at one path (the scripts write the paths they were given),
# kept as NAME afterwards.
run() {  # NAME [OPTION...]
  local name="$1"; shift
  cp -r "$work/game" "$work/run"
  (cd "$work/run" && "$player" --root . --frames 210 --dt 0.033333 --scene-dump 200:dump.json "$@" \
      >out.txt 2>err.txt) || fail "run $name exited $?: $(cat "$work/run/err.txt")"
  mv "$work/run" "$work/$name"
  logs=("$work/$name"/Orvane/resource/tempdata/ovgame*.log)
  [ -f "${logs[0]}" ] || fail "run $name wrote no log file"
  log="${logs[0]}"
}

run clock
line="$(grep -E ": INFO: Random seed -?[0-9]+ \(from the clock\)$" "$log")" \
  || fail "the clock's seed is not in the log file: $(head -20 "$log")"
[ "$(wc -l <<<"$line")" -eq 1 ] || fail "the seed is logged more than once: $line"
seed="$(sed -E 's/.*Random seed (-?[0-9]+) .*/\1/' <<<"$line")"
clockLog="$log"

run again --seed "$seed"
! grep -q "Random seed" "$log" || fail "a run with --seed logs a clock seed: $(grep "Random seed" "$log")"
# The lines of the scripts, without the time of day each line begins with.
scriptLines() { grep -o ": LUA: .*" "$1"; }
[ -n "$(scriptLines "$clockLog")" ] || fail "the demo's scripts wrote no line"
diff <(scriptLines "$clockLog") <(scriptLines "$log") >"$work/lines.diff" \
  || fail "the rerun with --seed $seed wrote other script lines: $(head -20 "$work/lines.diff")"
cmp -s "$work/clock/dump.json" "$work/again/dump.json" \
  || fail "the rerun with --seed $seed dumped another scene: $(diff "$work/clock/dump.json" "$work/again/dump.json" | head -20)"
echo "seed ok: $seed"
