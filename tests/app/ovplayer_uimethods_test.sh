#!/usr/bin/env bash
# The node methods in the player: a copy of the demo whose dialog gains a list and a loop list,
# and whose start script sets texts and sprites, fills both lists and logs what it reads back.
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
# A list of 40-high rows and a masked 200x200 loop view over 50-high cells, as the first children.
nodes='{"name": "list", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [-500, 0], "sizeDelta": [200, 0]}},
  {"type": "UIList", "fields": {"cellWidth": 200, "cellHeight": 40, "maxPerLine": 1, "TemplateItem": "row"}}],
  "children": [{"name": "row", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [200, 40]}},
    {"type": "Text", "fields": {"text": "", "fontSize": 20}}]}]},
 {"name": "loop", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [500, 0], "sizeDelta": [200, 200]}},
  {"type": "UILoopScrollRect", "fields": {}}, {"type": "RectMask2D", "fields": {}}],
  "children": [{"name": "content", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [200, 0]}},
    {"type": "UIList", "fields": {"IsLoopMode": true, "cellWidth": 200, "cellHeight": 50, "maxPerLine": 1, "TemplateItem": "cell"}}],
    "children": [{"name": "cell", "layer": 5, "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [200, 50]}},
      {"type": "Text", "fields": {"text": "", "fontSize": 20}}]}]}]},'
awk -v nodes="$nodes" '!done && /"children": \[/ { print; print nodes; done = 1; next } { print }' "$manifest" >"$manifest.new" &&
  mv "$manifest.new" "$manifest"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$work/scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the node-method test: run after the demo's own onInit.
local demoInit = uidemo.onInit
function uidemo.onInit()
    demoInit()
    local dlg = CS_GetUIDlg("uidemo")
    local title = dlg:GetUIObject("title")
    title:SetText("two\\nlines")
    print("demo: uimethods title " .. string.format("%q", title:GetText()))
    local button = dlg:GetUIObject("button")
    button:SetCanvasPos(5000, 0, 0, 0, 0, 0)
    print("demo: uimethods button x " .. button:GetPosX())
    button:SetSprite("nosuchsprite")
    button:SetColor("FF000080")
    print(string.format("demo: uimethods button alpha %.2f", button:GetAlpha()))
    local list = dlg:GetUIObject("list")
    for i = 1, 3 do list:AddListItem():SetText("row " .. i) end
    print("demo: uimethods list " .. list:GetListItemCount() .. " " .. list:GetListItemByIndex(2):GetName())
    local content = dlg:GetUIObject("loop"):FindChildPath("content")
    local fills = 0
    content:RegListener(Orvane.UI.EventTriggerType.LoopSetData, function(node, item, index)
        fills = fills + 1
        item:SetText("entry " .. index)
    end)
    content:SetListLoopModeCount(100)
    print("demo: uimethods loop fills " .. fills .. " live " .. content:GetListItemCount())
    local at = content:SetListItemInMaskCenter(57)
    print("demo: uimethods loop centre " .. at .. " window " .. content:GetListLoopStartIndex() .. "-" ..
          content:GetListLoopEndIndex() .. " first " .. content:GetListItemByIndex(0):GetText())
end
LUA

out="$("$player" --root "$work/game" --frames 120 --dt 0.033333 --scene-dump "120:$work/dump.json" 2>&1)" ||
  fail "run exited $?: $out"
grep -q "quit after 120 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
expect() { grep -qF "LUA: demo: uimethods $1" <<<"$log" || fail "missing \"$1\": $log"; }
expect 'title "two\
lines"'
expect "button x 960"
expect "button alpha 0.50"
expect "list 3 row1003"
expect "loop fills 0 live 0"
expect "loop centre 0 window 57-61 first entry 57"
if grep -q "threw" <<<"$log"; then fail "a step threw: $log"; fi

# The scene dump after the last frame holds what the script set: list rows, the centred loop
# entry and the title's two lines.
/usr/bin/python3 - "$work/dump.json" <<'PY' || fail "the scene dump lacks the texts the script set"
import json, sys
dump = json.load(open(sys.argv[1]))
texts = set()
def walk(value):
    if isinstance(value, dict):
        for key, item in value.items():
            if key == "text" and isinstance(item, str):
                texts.add(item)
            walk(item)
    elif isinstance(value, list):
        for item in value:
            walk(item)
walk(dump)
missing = [t for t in ("row 1", "row 3", "entry 57", "two\nlines") if t not in texts]
if missing:
    print("missing texts:", missing, file=sys.stderr)
    sys.exit(1)
PY
echo "ovplayer UI node method tests passed"
