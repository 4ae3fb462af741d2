#!/usr/bin/env bash
# The debug panel in the player, on a copy of the demo: the start script shows the panel, an
# input script presses Return (the log group comes up) and then clicks the "UI Print Log" switch
# (the log view comes up and fills with the newest log lines, newest first). Two scene dumps,
# before and after the click, show it. The joystick dialog is shown beside it.
# Arguments: the ovplayer binary, the demo tree.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$demo" "$work/game"
bundler="$(dirname "$player")/../tools/ovbundle"
# The Windows player reads its packaged bundles next to its data folder ("bin/resource").
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/bin/resource" || fail "cannot pack the demo's bundles"
[ -f "$work/game/bin/resource/ui/uidebug.ui" ] || fail "the demo has no debug panel screen"

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the debug panel test: the panel's table, and the panel shown after the demo's start.
uidebug = {}
function uidebug.onDlgState(self, state) end
function uidebug.onDlgShow(self, shown) end
function uidebug.onInit() print("demo: uidebug.onInit") end
function uidebug.onShow() print("demo: uidebug shown") end
uijoystick = {}
function uijoystick.onDlgState(self, state) end
function uijoystick.onDlgShow(self, shown) end
function uijoystick.onInit() end
function uijoystick.onShow() end
local demoStart = OVGameClient.init
function OVGameClient.init(...)
    demoStart(...)
    CS_GetUIDlg("uidebug"):SetShow(true)
    CS_GetUIDlg("uijoystick"):SetShow(true)
end
local demoUpdate = OVGameClient.update
function OVGameClient.update(gameTime)
    demoUpdate(gameTime)
    if OVGameClient.updates % 10 == 0 then print("demo: tick " .. OVGameClient.updates) end
end
LUA

# The screen is 1280 x 720, the canvas 1920 x 1080 scaled by 2/3. The switch list's second row
# ("UI Print Log") spans 0..400 across and 200..300 down from the top: its centre is at (133, 553)
# in pixels from the bottom left.
cat >"$work/input.json" <<'JSON'
{"frames": [
  {"frame": 60, "keys_down": ["Return"]},
  {"frame": 61, "keys_up": ["Return"]},
  {"frame": 90, "mouse": {"x": 133, "y": 553, "down": true, "up": true}}
]}
JSON

out="$("$player" --root "$work/game" --platform windows --frames 150 --dt 0.033333 --input-script "$work/input.json" \
  --scene-dump "85:$work/before.json" --scene-dump "150:$work/after.json" 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 150 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=($(find "$work/game" -path '*tempdata/ovgame*.log'))
[ -f "${logs[0]}" ] || fail "no log file written"
grep -q "LUA: demo: uidebug shown" "${logs[0]}" || fail "the panel was not shown: $(cat "${logs[0]}")"

/usr/bin/python3 - "$work/before.json" "$work/after.json" <<'PY' || fail "the dumps do not show the log view filling"
import json, sys

def objects(path):
    dump = json.load(open(path))
    out = {}
    for scene in dump["scenes"]:
        for obj in scene["objects"]:
            out[obj["path"]] = obj
    return out

def find(objs, suffix):
    hits = [o for p, o in objs.items() if p.endswith(suffix)]
    if not hits:
        sys.exit("no object ending in " + suffix)
    return hits[0]

def text_of(obj):
    for comp in obj["components"]:
        if comp["type"] == "Text":
            return comp["fields"].get("text", "")
    return None

before, after = objects(sys.argv[1]), objects(sys.argv[2])
labels = [text_of(o) for p, o in after.items() if "uilist_switch/template_button" in p and p.endswith("/label")]
if "UI Print Log" not in labels:
    sys.exit("switch labels: %r" % labels)
if not find(before, "uidebug/group_log")["activeSelf"]:
    sys.exit("Return did not show the log group")
if find(before, "group_log/image_log")["activeSelf"]:
    sys.exit("the log view was shown before the click")
if not find(after, "group_log/image_log")["activeSelf"]:
    sys.exit("the click did not show the log view")
lines = text_of(find(after, "image_log/text_debuglog")).split("\n")
ticks = [l for l in lines if "demo: tick" in l]
if len(ticks) < 2:
    sys.exit("the log view holds no script lines: %r" % lines)
numbers = [int(l.rsplit(" ", 1)[1]) for l in ticks]
if numbers != sorted(numbers, reverse=True):
    sys.exit("the view is not newest first: %r" % numbers)
if len([l for l in lines if l]) > 11:
    sys.exit("more than 11 lines: %r" % lines)
# The joystick shown beside it: its root start put the stick on the touch zone.
zone = find(after, "uijoystick/group_touchzone")
if not any(c["type"] == "UIJoystick" for c in zone["components"]):
    sys.exit("no stick on the touch zone: %r" % [c["type"] for c in zone["components"]])
PY
echo "ovplayer debug panel tests passed"
