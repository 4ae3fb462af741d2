#!/usr/bin/env bash
# The system script API in the player: a start script calls each device, application and
# canvas function and prints its answers; the player writes links to --url-log (opening none),
# keeps the clipboard in --clipboard, takes --app-version, and on the Android platform the
# analytics event shows in --native-trace. Arguments: the ovplayer binary, the demo tree, the
# folder of native scripts.
set -u
player="$1"
demo="$2"
scripts="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
bundler="$(dirname "$player")/../tools/ovbundle"

# A copy of the demo with the system API start script; bundles packed under $2.
make_game() {
    cp -r "$demo" "$1"
    cp "$here/sysapi/ovgameclient.lua" "$1/gameconfig/lua/ovgameclient.lua"
    bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$1/$2" >/dev/null || fail "cannot pack the demo's bundles"
}
# The value printed for a name ("sysapi: NAME value") in a log file.
value_of() { grep -m1 "LUA: sysapi: $2 " "$1" | sed "s/.*LUA: sysapi: $2 //"; }

# ---- desktop run
make_game "$work/game" Orvane/resource
echo "from the last run" > "$work/clip.txt"
out="$("$player" --root "$work/game" --frames 300 --dt 0.033333 --url-log "$work/urls.jsonl" \
        --clipboard "$work/clip.txt" --native-trace "$work/desktop.jsonl" 2>&1)" || fail "desktop run exited $?: $out"
grep -q "quit after 300 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
log=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${log[0]}" ] || fail "no log file"
log="${log[0]}"
grep "LUA: sysapi:" "$log"
! grep -Eq "LuaScriptError|Exception" "$log" || fail "script errors in the log: $(grep -E "LuaScriptError|Exception" "$log")"

for pair in "0.25 0.25" "3 1" "-1 0" "NaN 0"; do
    set -- $pair
    [ "$(value_of "$log" "CS_GetSystemVolume after $1")" = "$2" ] || fail "volume after $1: $(grep CS_GetSystemVolume "$log")"
done
id="$(value_of "$log" CS_GetDeviceUniqueIdentifier)"
[[ "$id" =~ ^[0-9a-f]{32}$ ]] || fail "device id '$id' is not 32 lower-case hexadecimal digits"
for f in /etc/machine-id /var/lib/dbus/machine-id; do
    if [ -s "$f" ]; then [ "$id" != "$(head -n1 "$f")" ] || fail "the device id shows the machine id"; fi
done
[ "$(value_of "$log" CS_GetGraphicsDeviceName)" = "headless" ] || fail "graphics device name"
desc="$(value_of "$log" CS_GetDeviceDesc)"
grep -Eq '^DM:.*;Memory:[0-9]+;System:.*;PDN:.*;GDN:headless;GDT:Null;GDV:.*;GMS:[0-9]+;GMT:(True|False);$' <<<"$desc" \
    || fail "device description '$desc'"
build_version="$(sed -n 's/^OV_APP_VERSION:STRING=//p' "$(dirname "$player")/../CMakeCache.txt")"
[ -n "$build_version" ] || fail "no OV_APP_VERSION in the build's cache"
[ "$(value_of "$log" CS_GetAppVersionName)" = "$build_version" ] || fail "version name is not the build's $build_version"
[ "$(value_of "$log" "CS_GetClipboardText at start")" = "from the last run" ] || fail "clipboard file not read at start"
[ "$(value_of "$log" "CS_GetClipboardText after copy")" = "名前" ] || fail "clipboard text did not round-trip"
[ "$(cat "$work/clip.txt")" = "名前" ] || fail "clipboard file holds '$(cat "$work/clip.txt")'"
ls "$work" | grep -q '\.tmp$' && fail "a temporary clipboard file was left"
for name in CS_SystemMute CS_OpenURL CS_SetCanvasEnable CS_SetRenderTextureSize CS_HideMainUI CS_TrackEvent; do
    [ "$(value_of "$log" "$name")" != "" ] || fail "$name did not run"
done
[ "$(grep -c "CS_SetRenderTextureSize: 0 x 0 clamped to 2 x 2" "$log")" -eq 1 ] || fail "the clamp is not logged once"

# One link, written down and not opened; nil and "" are no links.
[ "$(wc -l < "$work/urls.jsonl")" -eq 1 ] || fail "url log: $(cat "$work/urls.jsonl")"
grep -Eq '^\{"frame":[0-9]+,"url":"https://example.invalid/sysapi\?x=1&y=2"\}$' "$work/urls.jsonl" \
    || fail "url log line: $(cat "$work/urls.jsonl")"
! grep -q "AnalyticsWrapper" "$work/desktop.jsonl" || fail "the desktop sent an analytics event"

# A second run on the same tree has the same device id; --app-version replaces the version.
rm -rf "$work"/game/Orvane/resource/tempdata
"$player" --root "$work/game" --frames 300 --dt 0.033333 --app-version 7.7.7-sys >/dev/null 2>&1 \
    || fail "second run failed"
log2=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ "$(value_of "${log2[0]}" CS_GetDeviceUniqueIdentifier)" = "$id" ] || fail "the device id changed between runs"
[ "$(value_of "${log2[0]}" CS_GetAppVersionName)" = "7.7.7-sys" ] || fail "--app-version not taken"
[ "$(value_of "${log2[0]}" "CS_GetClipboardText at start")" = "" ] || fail "no --clipboard: the clipboard starts empty"

# ---- Android run: the analytics event is one static call into the native side.
make_game "$work/android" streamingassets
(
    cd "$work/android" || exit 1
    "$player" --root . --platform android --update-prompt accept --frames 200 --dt 0.033333 \
        --native-script "$scripts/android-boot.json" --native-trace trace.jsonl
) > "$work/android.out" 2>&1 || fail "android run exited: $(cat "$work/android.out")"
grep -q "boot state 5" "$work/android.out" || fail "the Android run did not reach the main loop: $(cat "$work/android.out")"
calls="$(grep -c '"class":"com.tarnwick.utils.AnalyticsWrapper"' "$work/android/trace.jsonl")"
[ "$calls" -eq 1 ] || fail "$calls analytics calls in the trace"
grep -Eq '"kind":"static","class":"com.tarnwick.utils.AnalyticsWrapper","method":"trackKeyValueEvent","args":\["e1","k","v"\]' \
    "$work/android/trace.jsonl" || fail "analytics call: $(grep AnalyticsWrapper "$work/android/trace.jsonl")"

# ---- bad options
"$player" --root "$work/game" --app-version "" >/dev/null 2>&1; [ $? -eq 2 ] || fail "an empty --app-version should exit 2"
"$player" --root "$work/game" --url-log "$work/no/such/urls.jsonl" --frames 1 >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unwritable --url-log should exit 2"
"$player" --root "$work/game" --clipboard "$work" --frames 1 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a --clipboard that cannot be read should exit 2"

echo "ovplayer system API tests passed"
