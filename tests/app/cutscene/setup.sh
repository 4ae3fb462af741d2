# Sourced by the cutscene player tests after player_test_setup.sh, with the start script (a file
# of this folder) as its argument: a copy of the demo tree with its bundles packed and that start
# script, pack() for the test's own bundles and run_player() for the run.
cp -r "$demo" "$work/game"
cp "$here/cutscene/$1" "$work/game/gameconfig/lua/ovgameclient.lua"
res="$work/game/Orvane/resource"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$res" >/dev/null || fail "cannot pack the demo's bundles"

# pack REL MANIFEST: a bundle at Orvane/resource/REL from the manifest text.
pack() {
  mkdir -p "$work/src/$1" "$(dirname "$res/$1")"
  printf '%s' "$2" >"$work/src/$1/manifest.json"
  "$bundler" pack "$work/src/$1" "$res/$1" >/dev/null || fail "cannot pack $1"
}

# run_player FRAMES [OPTION...]: the player for FRAMES frames of 1/30 s into the main loop; then
# $logfile is its log, free of script errors.
run_player() {
  local frames="$1" out
  shift
  out="$("$player" --root "$work/game" --frames "$frames" --dt 0.033333 "$@" 2>&1)" || fail "run exited $?: $out"
  grep -q "quit after $frames frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
  local logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
  [ -f "${logs[0]}" ] || fail "no log file written"
  logfile="${logs[0]}"
  ! grep -Eq "LuaScriptError|Exception" "$logfile" || fail "script errors: $(grep -E "LuaScriptError|Exception" "$logfile")"
}
