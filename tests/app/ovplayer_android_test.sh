#!/usr/bin/env bash
# Plays the Android side of the demo: the boot must reach the main loop once the
# native script lets it, and the native trace must show the boot's milestones in
# order. Arguments: the ovplayer binary, the demo tree, the folder of native scripts.
set -u
player="$1"
demo="$2"
scripts="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The example script answers getDataPath with "./": the player runs inside the copy.
cp -r "$demo" "$work/game"
# On Android the packaged bundles lie in the streaming assets.
bash "$demo/../../scripts/pack-demo.sh" "$(dirname "$player")/../tools/ovbundle" "$work/game/streamingassets" \
    || fail "cannot pack the demo's bundles"
cd "$work/game" || fail "cannot enter the copy"

out="$("$player" --root . --platform android --update-prompt accept --frames 120 --dt 0.033333 \
        --native-script "$scripts/android-boot.json" --native-trace trace.jsonl 2>&1)" \
    || fail "android run exited $?: $out"
echo "$out"
grep -q "quit after 120 frames in boot state 5" <<<"$out" || fail "the Android boot did not reach the main loop"
[ -s trace.jsonl ] || fail "no native trace written"

# The line number of the first trace line holding every given fragment.
line_of() {
    local n=0 line frag ok
    while IFS= read -r line; do
        n=$((n + 1))
        ok=1
        for frag in "$@"; do [[ "$line" == *"$frag"* ]] || { ok=0; break; }; done
        [ $ok -eq 1 ] && { echo "$n"; return; }
    done < trace.jsonl
    echo 0
}

prev=0
check() {
    local at
    at="$(line_of "$@")"
    [ "$at" -gt 0 ] || fail "trace lacks $*"
    [ "$at" -gt "$prev" ] || fail "trace has $* out of order (line $at, after line $prev)"
    prev="$at"
}
check '"kind":"field"' '"class":"com.orvane.engine.NativePlayer"' '"method":"currentActivity"'
check '"method":"getDataPath"' '"result":"./"'
check '"class":"com.tarnwick.utils.MyVoiceManager"' '"method":"getInstance"'
check '"class":"com.tarnwick.utils.Common"' '"method":"getInstance"'
check '"class":"com.tarnwick.utils.MyPictureManager"' '"method":"getInstance"'
check '"class":"com.tarnwick.utils.MyPermissionManager"' '"method":"getInstance"'
check '"class":"com.tarnwick.utils.MyIABManager"' '"method":"getInstance"'
check '"class":"com.tarnwick.utils.MyReviewManager"' '"method":"getInstance"'
check '"method":"onTalkingDataEvent"' '"H3D_1MonoStart"'
check '"method":"checkUpdate"' '"result":false'
check '"method":"checkUpdate"' '"result":true'
check '"method":"onTalkingDataEvent"' '"H3D_2InitSDK"'
check '"method":"initSDK"'
check '"method":"enterHost"'
check '"method":"onTalkingDataEvent"' '"H3D_3UpdateStart"'
check '"method":"onTalkingDataEvent"' '"H3D_4UpdateFinish"'
check '"method":"onTalkingDataEvent"' '"H3D_5ResFinish"'
check '"method":"onTalkingDataEvent"' '"H3D_6LoadFinish"'
check '"method":"completeLoadRes"'
# Every line names its frame, kind, class, method, arguments and result.
bad="$(grep -cv '^{"frame":[0-9]*,"kind":"[a-z]*","class":"[^"]*","method":"[^"]*","args":\[.*\],"result":' trace.jsonl)"
[ "$bad" -eq 0 ] || fail "$bad trace lines are not in the documented form"
# The writable files go to the data folder the activity named.
logs=(tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file in the Android data folder"

# A shell that never lets the boot go on keeps it in state 0, asking every frame.
echo '{"answers": [{"method": "getDataPath", "value": "./"}]}' > "$work/hold.json"
out="$("$player" --root . --platform android --frames 20 --dt 0.033333 \
        --native-script "$work/hold.json" --native-trace hold.jsonl 2>&1)" || fail "held run exited $?: $out"
grep -q "quit after 20 frames in boot state 0" <<<"$out" || fail "the boot left state 0 without checkUpdate: $out"
asks="$(grep -c '"method":"checkUpdate"' hold.jsonl)"
[ "$asks" -ge 19 ] || fail "checkUpdate asked $asks times in 20 frames"

# Without the optional purchase manager the bridge logs it and the boot goes on.
sed 's/"answers": \[/"answers": [\n    {"class": "com.tarnwick.utils.MyIABManager", "method": "getInstance", "error": "java.lang.ClassNotFoundException"},/' \
    "$scripts/android-boot.json" > "$work/noiab.json"
out="$("$player" --root . --platform android --update-prompt accept --frames 120 --dt 0.033333 \
        --native-script "$work/noiab.json" --native-trace noiab.jsonl 2>&1)" || fail "no-IAB run exited $?: $out"
grep -q "boot state 5" <<<"$out" || fail "the boot stopped without the optional purchase manager: $out"
grep -q '"error":"java.lang.ClassNotFoundException"' noiab.jsonl || fail "the failing call is not in the trace"
# (The failure line itself is logged before the log file opens; the bridge tests read it.)

echo "ovplayer android tests passed"
