#!/usr/bin/env bash
# Lists, loop lists, a carousel and a device offset in the player: a copy of the demo whose dialog
# gains a grid list, a masked loop view, a carousel list and a device-offset node, run with a
# device model that one offset record names; the start script drives them and logs what it reads.
# Arguments: the ovplayer binary, the demo tree.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/player_test_setup.sh"

copy_demo_with_sources
topleft='"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]'
nodes='{"name": "grid", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {'"$topleft"', "sizeDelta": [10, 10]}},
  {"type": "UIList", "fields": {"TemplateItem": "row", "arrangement": 0, "maxPerLine": 3, "cellWidth": 100,
                                "cellHeight": 50, "SpaceWidth": 10, "SpaceHeight": 5}}],
  "children": [{"name": "row", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {'"$topleft"', "sizeDelta": [100, 50]}}]}]},
 {"name": "loop", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"anchoredPosition": [500, 0], "sizeDelta": [200, 250]}},
  {"type": "UILoopScrollRect", "fields": {}}, {"type": "UIFastMask", "fields": {"loopscrollrect": ""}}],
  "children": [{"name": "content", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {'"$topleft"', "sizeDelta": [200, 0]}},
    {"type": "UIList", "fields": {"IsLoopMode": true, "TemplateItem": "cell", "maxPerLine": 1, "cellWidth": 200,
                                  "cellHeight": 50}}],
    "children": [{"name": "cell", "layer": 5, "components": [
      {"type": "RectTransform", "fields": {'"$topleft"', "sizeDelta": [200, 50]}}]}]}]},
 {"name": "carousel", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {'"$topleft"', "sizeDelta": [200, 100]}},
  {"type": "UIList", "fields": {"TemplateItem": "page", "arrangement": 1, "maxPerLine": 1, "cellWidth": 200,
                                "cellHeight": 100}}],
  "children": [{"name": "page", "layer": 5, "components": [
    {"type": "RectTransform", "fields": {'"$topleft"', "sizeDelta": [200, 100]}}]}]},
 {"name": "notch", "layer": 5, "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [40, 40]}},
  {"type": "UIDeviceOffset", "fields": {"OffsetConfigs": [
    {"deviceModelName": ["Other Phone"], "position": [1, 1, 0], "sizeDelta": [40, 40], "anchorMin": [0.5, 0.5],
     "anchorMax": [0.5, 0.5], "left": -19, "right": 21, "top": 21, "bottom": -19, "isNotchWork": false},
    {"deviceModelName": ["OV Test Phone"], "position": [123, 45, 0], "sizeDelta": [40, 40], "anchorMin": [0.5, 0.5],
     "anchorMax": [0.5, 0.5], "left": 103, "right": 143, "top": 65, "bottom": 25, "isNotchWork": false}]}}]},'
awk -v nodes="$nodes" '!done && /"children": \[/ { print; print nodes; done = 1; next } { print }' "$manifest" >"$manifest.new" &&
  mv "$manifest.new" "$manifest"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$work/scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the layout test: run after the demo's own onInit and update.
local say = function(text) print("demo: uilayout " .. text) end
local demoInit = uidemo.onInit
local lay = {}
function uidemo.onInit()
    demoInit()
    local dlg = CS_GetUIDlg("uidemo")
    local grid = dlg:GetUIObject("grid")
    local items = {}
    for i = 1, 5 do items[i] = grid:AddListItem() end
    grid:SetListReposition(true)
    for i = 1, 5 do
        say(string.format("item %s at %g,%g", items[i]:GetName(), items[i]:GetPosX(), items[i]:GetPosY()))
    end
    say(string.format("grid size %gx%g", grid:GetWidth(), grid:GetHeight()))
    grid:IdleAllListItem()
    say("after idle " .. grid:AddListItem():GetName())
    grid:AddListItem()
    grid:AddListItem()
    grid:TryAddListItem()
    grid:TryAddListItem()
    grid:EndTryAddListItem()
    say("after pass " .. grid:GetListItemCount())
    lay.content = dlg:GetUIObject("loop"):FindChildPath("content")
    lay.fills = {}
    lay.content:RegListener(27, function(node, item, index) lay.fills[#lay.fills + 1] = index end)
    lay.content:SetListLoopModeCount(100)
    lay.carousel = dlg:GetUIObject("carousel")
    lay.carousel:AddListItem()
    lay.carousel:SetPos(-250, 0)
    lay.scrolling = 0
    local notch = dlg:GetUIObject("notch")
    say(string.format("notch at %g,%g on %s", notch:GetPosX(), notch:GetPosY(), CS_DeviceModel()))
    lay.frames = 0
end
local demoUpdate = OVGameClient.update
function OVGameClient.update(gameTime)
    demoUpdate(gameTime)
    if not lay.frames then return end
    lay.frames = lay.frames + 1
    -- Started from a per-frame update, so that every later update sees one step of it.
    if lay.frames == 1 then
        lay.carousel:ScrollListToNextItem(-1)
    elseif lay.scrolling >= 0 then
        if lay.carousel:isAutoScrolling() then
            lay.scrolling = lay.scrolling + 1
        else
            say(string.format("carousel scrolled %d frames to x %g", lay.scrolling, lay.carousel:GetPosX()))
            lay.scrolling = -1
        end
    end
    if lay.frames == 30 then
        say("loop fills " .. table.concat(lay.fills, ",") .. " window " .. lay.content:GetListLoopStartIndex() ..
            "-" .. lay.content:GetListLoopEndIndex())
        lay.fills = {}
        local at = lay.content:SetListItemInMaskCenter(98)
        say("loop centre " .. at .. " start " .. lay.content:GetListLoopStartIndex() .. " fills " .. #lay.fills)
    end
end
LUA

out="$("$player" --root "$work/game" --frames 90 --dt 0.033333 --device-model "OV Test Phone" 2>&1)" ||
  fail "run exited $?: $out"
grep -q "quit after 90 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
expect() { grep -qF "LUA: demo: uilayout $1" <<<"$log" || fail "missing \"$1\": $(grep uilayout <<<"$log")"; }
expect "item row1001 at 0,0"
expect "item row1002 at 110,0"
expect "item row1003 at 220,0"
expect "item row1004 at 0,-55"
expect "item row1005 at 110,-55"
expect "grid size 320x105"
expect "after idle row1006"
expect "after pass 2"
expect "loop fills 0,1,2,3,4,5 window 0-6"
expect "loop centre 3 start 95 fills 5"
expect "carousel scrolled 15 frames to x -400"
expect "notch at 123,45 on OV Test Phone"
if grep -q "threw" <<<"$log"; then fail "a step threw: $log"; fi
echo "ovplayer UI layout tests passed"
