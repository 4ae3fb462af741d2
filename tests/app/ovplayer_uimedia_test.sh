#!/usr/bin/env bash
# The media node methods in the player: a copy of the demo whose dialog gains two photo images,
# two film surfaces and a sprite-sequence animation; the start script shows a PNG and a JPEG photo
# from the writable folder, plays a 2 s film whose end function logs, asks for a film that is not
# there and animates the smile sprites of "ui/emoji.bundle" (built here). The run ends with the
# animation's sprites still loaded, so quitting gives them back while the player goes down.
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
nodes='{"name": "photopng", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [64, 64]}}, {"type": "Image", "fields": {}},
  {"type": "UIImagePhoto", "fields": {}}]},
 {"name": "photojpg", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [64, 64]}}, {"type": "Image", "fields": {}},
  {"type": "UIImagePhoto", "fields": {}}]},
 {"name": "film", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [160, 90]}}, {"type": "RawImage", "fields": {}},
  {"type": "UIPlayVideo", "fields": {}}]},
 {"name": "nofilm", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [160, 90]}}, {"type": "RawImage", "fields": {}},
  {"type": "UIPlayVideo", "fields": {}}]},
 {"name": "emoji", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [32, 32]}}, {"type": "Image", "fields": {}},
  {"type": "UIFrameAnimation", "fields": {}}]},'
awk -v nodes="$nodes" '!done && /"children": \[/ { print; print nodes; done = 1; next } { print }' "$manifest" >"$manifest.new" &&
  mv "$manifest.new" "$manifest"
mkdir -p "$work/examples/demo-src/ui/emoji.bundle"
cat >"$work/examples/demo-src/ui/emoji.bundle/manifest.json" <<'JSON'
{"format": "ovbundle", "version": 1, "name": "ui/emoji.bundle", "objects": [
  {"type": "texture", "name": "emojitex", "width": 8, "height": 8},
  {"type": "sprite", "name": "smile_1", "texture": "emojitex", "rect": [0, 0, 4, 4]},
  {"type": "sprite", "name": "smile_2", "texture": "emojitex", "rect": [4, 0, 4, 4]},
  {"type": "sprite", "name": "cry_1", "texture": "emojitex", "rect": [0, 4, 4, 4]}]}
JSON
bundler="$(dirname "$player")/../tools/ovbundle"
resource="$work/game/Orvane/resource"
bash "$work/scripts/pack-demo.sh" "$bundler" "$resource" || fail "cannot pack the demo's bundles"

mkdir -p "$resource/photos" "$resource/video"
echo 'iVBORw0KGgoAAAANSUhEUgAAABAAAAAMCAYAAABr5z2BAAAAAXNSR0IArs4c6QAAACFJREFUKJFjZAhg+C/AwMBALmZhYBBhoASMGjBqwOAwAABKlANJCc/7QQAAAABJRU5ErkJggg==' | base64 -d >"$resource/photos/shownpng.png"
echo '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAUDBAQEAwUEBAQFBQUGBwwIBwcHBw8LCwkMEQ8SEhEPERETFhwXExQaFRERGCEYGh0dHx8fExciJCIeJBweHx7/2wBDAQUFBQcGBw4ICA4eFBEUHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh7/wAARCAAMABADASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDyXQbX7vFd7oNp93iub0GNPl4rvdBjT5eK+hzPgXDa7Hs8CYmXun//2Q==' | base64 -d >"$resource/photos/shownjpg.jpg"
cp "$demo/streamingassets/cg.mp4" "$resource/video/intro.mp4"

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the media test: run after the demo's own onInit.
local demoInit = uidemo.onInit
function uidemo.onInit()
    demoInit()
    local dlg = CS_GetUIDlg("uidemo")
    dlg:GetUIObject("photopng"):SetImagePhoto("@PHOTOS@/shownpng.png")
    dlg:GetUIObject("photojpg"):SetImagePhoto("@PHOTOS@/shownjpg.jpg")
    local ends = 0
    dlg:GetUIObject("film"):PlayVideo("video/intro.mp4", function()
        ends = ends + 1
        print("demo: uimedia film ended " .. ends)
    end)
    dlg:GetUIObject("nofilm"):PlayVideo("video/none.mp4", function() print("demo: uimedia missing film ended") end)
    dlg:GetUIObject("emoji"):SetUIFrame("emoji:smile")
    print("demo: uimedia started")
end
LUA
sed -i "s|@PHOTOS@|$resource/photos|g" "$work/game/gameconfig/lua/ovgameclient.lua"

# 150 frames of 1/30 s: 5 s, past the 2 s film.
out="$("$player" --root "$work/game" --frames 150 --dt 0.033333 --scene-dump "150:$work/dump.json" 2>&1)" ||
  fail "run exited $?: $out"
grep -q "quit after 150 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
grep -qF "LUA: demo: uimedia started" <<<"$log" || fail "the start script did not run: $log"
[ "$(grep -cF "LUA: demo: uimedia film ended" <<<"$log")" = 1 ] || fail "the film's function was not called once: $log"
grep -qF "LUA: demo: uimedia film ended 1" <<<"$log" || fail "the film's function did not run: $log"
grep -qF "UIPlayVideo.ErrorEventCallback Error: " <<<"$log" || fail "no error line for the missing film: $log"
grep -qF "none.mp4" <<<"$log" || fail "the error line does not name the missing film: $log"
if grep -qF "missing film ended" <<<"$log"; then fail "a missing film called its end function: $log"; fi
if grep -q "threw" <<<"$log"; then fail "a step threw: $log"; fi

# Both photos are shown: their sprites (named after the files) are in the scene dump.
grep -q '"$ref": *"shownpng"' "$work/dump.json" || fail "the PNG photo is not shown"
grep -q '"$ref": *"shownjpg"' "$work/dump.json" || fail "the JPEG photo is not shown"
# The animation is playing its smiles when the run ends (and the run above exited 0 after it).
grep -Eq '"\$ref": *"smile_[12]"' "$work/dump.json" || fail "the frame animation shows no smile"
echo "ovplayer media node method tests passed"
