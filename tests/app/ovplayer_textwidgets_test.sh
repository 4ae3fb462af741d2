#!/usr/bin/env bash
# The text widgets in the player: a copy of the demo whose dialog gains a rich text with a link,
# a rich text with a picture from "ui/emoji.bundle" (built here), a typewriter, a pop text and a
# line-balancing label. The start script sets their texts and registers the rich-text click; an
# input script clicks on the link and beside it; a scene dump half a second after the typewriter
# got its 50 letters shows 25 of them, the picture's 32 x 32 image and the pop text's alpha.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

copy_demo_with_sources
# The rich text sits 300 above the centre, clear of the demo's title and button; the others
# take no hits.
nodes='{"name": "typer", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [-700, -300], "sizeDelta": [100, 100]}},
  {"type": "UIDynamicText", "fields": {"fontSize": 20, "verticalOverflow": 1, "raycastTarget": false}}]},
 {"name": "pop", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [700, -300], "sizeDelta": [100, 40]}},
  {"type": "UIPopText", "fields": {"text": "pop"}}]},
 {"name": "balanced", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [700, 300], "sizeDelta": [40, 100]}},
  {"type": "Text", "fields": {"fontSize": 20, "verticalOverflow": 1, "raycastTarget": false}},
  {"type": "UITextAutoChangeLine", "fields": {}}]},
 {"name": "picture", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [-700, 300], "sizeDelta": [200, 100]}},
  {"type": "UIRichText", "fields": {"fontSize": 20, "raycastTarget": false}}]},
 {"name": "rich", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [400, 100]}},
  {"type": "UIRichText", "fields": {"fontSize": 20}}]},'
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
bash "$work/scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the text-widget test: run after the demo's own onInit.
OVLinkManager = {}
function OVLinkManager.onTextLinkClick(link, path)
    print("demo: textwidgets OVLinkManager.onTextLinkClick(" .. link .. ", " .. path .. ")")
end
local demoInit = uidemo.onInit
function uidemo.onInit()
    demoInit()
    local dlg = CS_GetUIDlg("uidemo")
    local rich = dlg:GetUIObject("rich")
    rich:RegListener(26, function(node, link)
        print("demo: textwidgets f(" .. link .. ")")
    end)
    rich:SetText("Hello <a href=item_12>[Sword]</a>!")
    dlg:GetUIObject("picture"):SetText("<quad name=emoji:smile size=32 width=1 />")
    local pop = dlg:GetUIObject("pop")
    pop:SetColor("FFFFFF80")
    local balanced = dlg:GetUIObject("balanced")
    balanced:SetText("abcdefghij")
    print("demo: textwidgets balanced " .. string.format("%q", balanced:GetText()))
    print("demo: textwidgets started")
end
-- The typewriter gets its text at 20 s of game time exactly (the run steps 1/8 s).
local demoUpdate = OVGameClient.update
function OVGameClient.update(gameTime)
    demoUpdate(gameTime)
    if not uidemo.typed and gameTime >= 20 then
        uidemo.typed = true
        CS_GetUIDlg("uidemo"):GetUIObject("typer"):SetText(string.rep("a", 50))
        print(string.format("demo: textwidgets typed at %.3f", gameTime))
    end
end
LUA

# The dialog's canvas maps its 1080 units of height onto the 720 pixels of the screen, so the
# rich text's centre (300 above the middle) is at (640, 560) and a unit is 2/3 of a pixel: "[Sword]"
# (x -140 to -70, y 30 to 50 around that centre) holds (573, 587), "Hello" (520, 587).
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 120, "mouse": {"x": 573, "y": 587, "down": true, "up": true}},
  {"frame": 130, "mouse": {"x": 520, "y": 587, "down": true, "up": true}}
]}
JSON

# Frame k ends at k/8 s; the typewriter's text is set in frame 160 (20 s), so the dump after
# frame 164 is half a second later.
out="$("$player" --root "$work/game" --frames 170 --dt 0.125 --input-script "$work/input.json" \
  --scene-dump "164:$work/dump.json" 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 170 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
expect() { grep -qF "LUA: demo: textwidgets $1" <<<"$log" || fail "missing \"$1\": $log"; }
expect "started"
expect "typed at 20.000"
expect 'balanced "abc\'
grep -qxF 'def\' <<<"$log" || fail "the balanced text's second line is missing: $log"
grep -qxF 'ghij"' <<<"$log" || fail "the balanced text's third line is missing: $log"
# The link click: the link function with the value and the node's path, then the node's
# function with the value; the click on "Hello" gives the node's function an empty value.
clicks="$(grep -oE "textwidgets (OVLinkManager|f\().*" <<<"$log")"
expected='textwidgets OVLinkManager.onTextLinkClick(item_12, uidemo/rich)
textwidgets f(item_12)
textwidgets f()'
[ "$clicks" = "$expected" ] || fail "the clicks gave: $clicks"
if grep -q "threw" <<<"$log"; then fail "a step threw: $log"; fi

/usr/bin/python3 - "$work/dump.json" <<'PY' || fail "the scene dump does not show the text widgets"
import json, sys
dump = json.load(open(sys.argv[1]))
objects = {o["path"]: o for s in dump["scenes"] for o in s["objects"]}
def node(suffix):
    for path, o in objects.items():
        if path.endswith(suffix):
            return o
    sys.exit("no object " + suffix)
def fields(o, kind):
    for c in o["components"]:
        if c["type"] == kind:
            return c["fields"]
    sys.exit(o["path"] + " has no " + kind)
errors = []
typer = fields(node("uidemo/typer"), "CanvasRenderer")
if typer["vertexCount"] != 100:
    errors.append("the typewriter shows %d vertices, not 100 (25 of 50 letters)" % typer["vertexCount"])
image = node("uidemo/picture/RichTextImage")
if not image["activeInHierarchy"]:
    errors.append("the picture's image is not shown")
if fields(image, "RectTransform")["sizeDelta"] != [32.0, 32.0]:
    errors.append("the picture's image is not 32 x 32")
shown = fields(image, "Image").get("sprite")
if not (isinstance(shown, dict) and shown.get("$ref", "").startswith("smile_")):
    errors.append("the picture's image shows %r, not a smile" % (shown,))
pop = fields(node("uidemo/pop"), "CanvasRenderer")
if pop["color"][3] != 1.0:
    errors.append("the pop text's renderer has alpha %r, not 1" % pop["color"][3])
if errors:
    print("\n".join(errors), file=sys.stderr)
    sys.exit(1)
PY
echo "ovplayer text widget tests passed"
