#!/usr/bin/env bash
# The actor preview and the screenshot widget in the player: a copy of the demo whose dialog gains
# a preview node (its model hangs under "point") and a screenshot node; "actor/m.bundle" is built
# here with ovbundle. The start script asks for the model and a looped clip, reads the preview's
# answer at once and again once the model is there, then captures the screen and saves it inside
# the writable folder (and, refused, outside it).
# Arguments: the ovplayer binary, the demo tree.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$demo" "$work/game"
mkdir -p "$work/examples" "$work/scripts"
cp -r "$demo/../demo-src" "$work/examples/demo-src"
cp "$demo/../../scripts/pack-demo.sh" "$work/scripts/"
manifest="$work/examples/demo-src/ui/uidemo.ui/manifest.json"
grep -q '"children": \[' "$manifest" || fail "the demo dialog has no children"
nodes='{"name": "preview", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [200, 300]}},
  {"type": "UIActorModel", "fields": {"actorPoint": "point", "effectPoint": "point"}}],
  "children": [{"name": "point", "layer": 5}]},
 {"name": "shot", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [64, 36]}}, {"type": "RawImage", "fields": {}},
  {"type": "UIScreenShot", "fields": {}}]},'
awk -v nodes="$nodes" '!done && /"children": \[/ { print; print nodes; done = 1; next } { print }' "$manifest" >"$manifest.new" &&
  mv "$manifest.new" "$manifest"
bundler="$(dirname "$player")/../tools/ovbundle"
resource="$work/game/Orvane/resource"
bash "$work/scripts/pack-demo.sh" "$bundler" "$resource" || fail "cannot pack the demo's bundles"

mkdir -p "$work/src/m" "$resource/actor"
cat >"$work/src/m/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "objects": [
  {"type": "prefab", "name": "m", "root": {"name": "m", "components": [
     {"type": "Animation", "fields": {"clips": [{"$ref": "idle"}, {"$ref": "wave"}], "playAutomatically": false}}],
   "children": [{"name": "Bip01"}]}},
  {"type": "animation", "name": "idle", "length": 0.5, "wrapMode": "Loop"},
  {"type": "animation", "name": "wave", "length": 0.5, "wrapMode": "Loop"}]}
JSON
"$bundler" pack "$work/src/m" "$resource/actor/m.bundle" >/dev/null || fail "cannot pack actor/m.bundle"

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the preview test.
local demoInit, demoUpdate = OVGameClient.init, OVGameClient.update
local writable
function OVGameClient.init(platform, writableRoot, ...)
    writable = writableRoot
    demoInit(platform, writableRoot, ...)
end
local previewInit = uidemo.onInit
function uidemo.onInit()
    previewInit()
    local preview = CS_GetUIDlg("uidemo"):GetUIObject("preview")
    preview:SetActorModel("actor/m.bundle")
    preview:PlayActorAnimation("wave", 0, 2)
    print("demo: preview at once " .. tostring(preview:IsPlayingActorAnimation("wave")))
end
function OVGameClient.update(gameTime)
    demoUpdate(gameTime)
    if OVGameClient.updates ~= 40 then return end
    local dlg = CS_GetUIDlg("uidemo")
    print("demo: preview loaded " .. tostring(dlg:GetUIObject("preview"):IsPlayingActorAnimation("wave")))
    local shot = dlg:GetUIObject("shot")
    shot:ScreenShot(true)
    print("demo: shot saved " .. tostring(shot:ScreenSaveToFile(writable .. "/shots/screen.png")))
    print("demo: shot outside " .. tostring(shot:ScreenSaveToFile("/tmp/../outside-the-writable-folder.png")))
end
LUA

out="$("$player" --root "$work/game" --frames 90 --dt 0.033333 --scene-dump "90:$work/dump.json" 2>&1)" ||
  fail "run exited $?: $out"
grep -q "quit after 90 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
if grep -Eq "LuaScriptError|threw|Load Model" <<<"$log"; then fail "errors: $log"; fi
grep -qF "LUA: demo: preview at once false" <<<"$log" || fail "the preview played before its model: $log"
grep -qF "LUA: demo: preview loaded true" <<<"$log" || fail "the preview does not play once loaded: $log"
grep -qF "LUA: demo: shot saved true" <<<"$log" || fail "the screenshot was not saved: $log"
grep -qF "LUA: demo: shot outside false" <<<"$log" || fail "a path outside the writable folder was written: $log"
[ ! -e /outside-the-writable-folder.png ] || fail "a file was written outside the writable folder"

# The saved picture is a PNG of the screen's size; the model hangs under the preview on layer 12.
png="$(find "$work/game" -path '*shots/screen.png' | head -1)"
[ -n "$png" ] || fail "no screen.png written"
python3 - "$png" "$work/dump.json" <<'PY' || fail "the picture or the dump is not as expected"
import json, struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (1280, 720), (w, h)
dump = json.load(open(sys.argv[2]))
objs = [o for s in dump["scenes"] for o in s["objects"]]
models = [o for o in objs if o["path"].endswith("preview/point/m(Clone)") or o["path"].endswith("preview/point/m")]
assert models, [o["path"] for o in objs if "preview" in o["path"]]
assert models[0]["layer"] == 12, models[0]
PY
echo "ovplayer actor preview and screenshot tests passed"
