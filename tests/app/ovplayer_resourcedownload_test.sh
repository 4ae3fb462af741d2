#!/usr/bin/env bash
# The resource-download dialog in the player, on a copy of the demo, against a local content
# server: the copy lists two background packages served from 127.0.0.1, the start script shows
# the dialog, the boot starts the downloads, and the scene dump at the end shows one row per
# package with its title and its finished share, and the total line.
# Arguments: the ovplayer binary, the demo tree.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
py=/usr/bin/python3

cp -r "$demo" "$work/game"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"
[ -f "$work/game/Orvane/resource/ui/uiresourcedownload.ui" ] || fail "the demo has no resource-download screen"

# Two packages of incompressible data, stored: 2 MiB and 1 MiB and a little.
mkdir -p "$work/www" "$work/src"
head -c $((2 * 1024 * 1024)) /dev/urandom >"$work/src/maps.bin"
head -c $((1024 * 1024)) /dev/urandom >"$work/src/voices.bin"
(cd "$work/src" && zip -q -0 "$work/www/maps.patch" maps.bin && zip -q -0 "$work/www/voices.patch" voices.bin) ||
  fail "cannot zip the packages"
package() {
  local file="$1" title="$2"
  local md5 size
  md5="$(md5sum "$work/www/$file" | cut -d' ' -f1 | tr a-f A-F)"
  size="$(stat -c %s "$work/www/$file")"
  echo "<package><PatchName>$file</PatchName><MD5>$md5</MD5><PatchTitle>$title</PatchTitle><Size>$size</Size><Type>res</Type></package>"
}

port="$("$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$py" -m http.server "$port" --bind 127.0.0.1 --directory "$work/www" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/maps.patch" && break
  sleep 0.1
done
curl -sf -o /dev/null "http://127.0.0.1:$port/maps.patch" || fail "the content server did not come up"

cat >"$work/game/gameconfig/package.xml" <<XML
<packages><name>demo</name><version>1</version><url>http://127.0.0.1:$port/</url>
$(package maps.patch Maps)
$(package voices.patch Voices)
</packages>
XML

cat >>"$work/game/gameconfig/lua/ovgameclient.lua" <<'LUA'

-- Added by the resource-download test: the dialog's table, and the dialog shown after the start.
uiresourcedownload = {}
function uiresourcedownload.onDlgState(self, state) end
function uiresourcedownload.onDlgShow(self, shown) end
function uiresourcedownload.onInit() print("demo: uiresourcedownload.onInit") end
function uiresourcedownload.onShow() print("demo: uiresourcedownload shown") end
OVAward = OVAward or {}
function OVAward.onResourceDownloadFinish() print("demo: every package downloaded") end
local demoStart = OVGameClient.init
function OVGameClient.init(...)
    demoStart(...)
    CS_GetUIDlg("uiresourcedownload"):SetShow(true)
end
LUA

# Paced at 30 frames a second (no --dt), so that the downloads finish within the run.
out="$("$player" --root "$work/game" --frames 150 --scene-dump "150:$work/dump.json" 2>&1)" || fail "run exited $?: $out"
grep -q "quit after 150 frames in boot state 5" <<<"$out" || fail "the run did not reach the main loop: $out"
logs=("$work"/game/Orvane/resource/tempdata/ovgame*.log)
[ -f "${logs[0]}" ] || fail "no log file written"
log="$(cat "${logs[0]}")"
grep -q "LUA: demo: uiresourcedownload shown" <<<"$log" || fail "the dialog was not shown: $log"
grep -q "LUA: demo: every package downloaded" <<<"$log" || fail "the downloads did not finish: $log"
grep -q "GET /maps.patch" "$work/server.log" || fail "the server was not asked for the package"

maps=$(stat -c %s "$work/www/maps.patch")
voices=$(stat -c %s "$work/www/voices.patch")
"$py" - "$work/dump.json" "$maps" "$voices" <<'PY' || fail "the dump does not show the download rows"
import json, sys
dump = json.load(open(sys.argv[1]))
mib = 1024 * 1024
sizes = [int(sys.argv[2]) / mib, int(sys.argv[3]) / mib]
objs = {o["path"]: o for s in dump["scenes"] for o in s["objects"]}
def text(path):
    for c in objs[path]["components"]:
        if c["type"] == "Text":
            return c["fields"].get("text")
rows = sorted(p[: -len("/text_resourcename")] for p in objs
              if "uilist_downloadlist/item" in p and p.endswith("/text_resourcename") and objs[p]["activeInHierarchy"])
got = [(text(r + "/text_resourcename"), text(r + "/text_progress")) for r in rows]
want = [("Maps", "100%%（%.2fM/%.2fM）" % (sizes[0], sizes[0])), ("Voices", "100%%（%.2fM/%.2fM）" % (sizes[1], sizes[1]))]
if sorted(got) != sorted(want):
    sys.exit("rows %r, wanted %r" % (got, want))
total = [text(p) for p in objs if p.endswith("group_downloadinfo/text_progress_total")]
want_total = "%.2fMB/%.2fMB" % (sizes[0] + sizes[1], sizes[0] + sizes[1])
if total != [want_total]:
    sys.exit("total %r, wanted %r" % (total, want_total))
PY
echo "ovplayer resource download tests passed"
