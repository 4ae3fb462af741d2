#!/usr/bin/env bash
# Runs the player the way users do: on a copy of the demo tree, then with bad input.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$demo" "$work/game"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"
out="$("$player" --root "$work/game" --frames 300 --dt 0.033333 2>&1)" || fail "demo run exited $?: $out"
echo "$out"
grep -q "quit after 300 frames in boot state 5" <<<"$out" || fail "the demo did not reach the main loop"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
grep -q ": INFO: LogInit!" "${logs[0]}" || fail "log file lacks its first line"
grep -q "LUA: demo: OVGameClient.init" "${logs[0]}" || fail "the start script's init did not run"
! grep -q "OVAssetsManager.Init shader bundle" "${logs[0]}" || fail "the demo's shader bundle did not load"
grep -q "LUA: demo: OVGameClient.update #1" "${logs[0]}" || fail "the scripts' update did not run"
grep -q "LUA: demo: uidemo shown" "${logs[0]}" || fail "the first dialog was not shown"

# What went wrong reaches standard error within the first second of real time
# (30 frames at 30 a second), while the boot keeps waiting as it does.
mkdir -p "$work/empty/gameconfig"
"$player" --root "$work/empty" --frames 30 >"$work/empty.out" 2>"$work/empty.err" || fail "empty tree run exited $?"
grep -q "ERROR: OVUILanguage InitLanguageConfig failed" "$work/empty.err" \
    || fail "an empty gameconfig/ is not reported on stderr: $(cat "$work/empty.err")"
grep -q "quit after 30 frames in boot state 3" "$work/empty.out" || fail "the empty tree's boot did not wait in state 3"

cp -r "$work/game" "$work/truncated"
rm -rf "$work/truncated/Orvane/resource/tempdata"
head -c 200 "$work/game/Orvane/resource/ui/uiupdate.ui" >"$work/truncated/Orvane/resource/ui/uiupdate.ui"
"$player" --root "$work/truncated" --frames 30 >/dev/null 2>"$work/truncated.err" || fail "truncated bundle run exited $?"
grep -q "ERROR: .*uiupdate.ui.*not a zip archive" "$work/truncated.err" \
    || fail "a truncated bundle is not reported on stderr: $(cat "$work/truncated.err")"
grep -q "not a zip archive" "$work"/truncated/Orvane/resource/tempdata/ovgame*.log || fail "the engine's error is not in the log file"

# A start script that is missing fails every frame: each line at most once a second, with its count.
cp -r "$work/game" "$work/noscript"
rm -rf "$work/noscript/Orvane/resource/tempdata" "$work/noscript/gameconfig/lua/ovgameclient.lua"
start=$(date +%s)
"$player" --root "$work/noscript" --frames 75 >/dev/null 2>"$work/noscript.err" || fail "missing script run exited $?"
seconds=$(( $(date +%s) - start + 1 ))
line="Client Update Exception: LuaScriptError: cannot read script"
for where in "$work/noscript.err" "$work"/noscript/Orvane/resource/tempdata/ovgame*.log; do
    n=$(grep -c "$line" "$where")
    [ "$n" -ge 2 ] && [ "$n" -le $((seconds + 2)) ] || fail "$where holds the repeated line $n times in $seconds s"
    [ "$(grep "$line" "$where" | grep -vc "(repeated [0-9]* times)$")" -eq 1 ] || fail "$where writes the line plainly more than once"
done

"$player" --root "$work/game" --frames 3 --platform android --dt 0.1 >/dev/null 2>&1 || fail "android run failed"

"$player" --frames 3 >/dev/null 2>&1; [ $? -eq 2 ] || fail "missing paths should exit 2"
"$player" --root "$work/game" --bogus >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown option should exit 2"
"$player" --root "$work/game" --dt -1 >/dev/null 2>&1; [ $? -eq 2 ] || fail "negative --dt should exit 2"
"$player" --root "$work/game" --platform amiga >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown platform should exit 2"
"$player" --root "$work/game" --network wifi >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown network should exit 2"
"$player" --root "$work/game" --update-prompt maybe >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown prompt answer should exit 2"
"$player" --root "$work/nothing" --frames 1 >/dev/null 2>&1; [ $? -eq 3 ] || fail "missing data tree should exit 3"
"$player" --help | grep -q -- "--native-script" || fail "--help lacks the options"
echo "ovplayer tests passed"
