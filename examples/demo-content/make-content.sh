#!/usr/bin/env bash
# Builds a locally served update of the demo game data.
#
#   make-content.sh DEMO_TREE OUT PORT
#
# DEMO_TREE  a copy of examples/demo that ovplayer will run (it receives the version-1 local
#            update information and the update texts)
# OUT        a new folder to serve over HTTP on 127.0.0.1:PORT (nginx, or
#            `python3 -m http.server PORT --bind 127.0.0.1 --directory OUT`)
#
# The served tree holds the server list and announcement ("cfg/"), the update information per
# local version ("cdn/1/updateinfo.xml" offers version 2, "cdn/2/updateinfo.xml" says current)
# and the package "pkg/demo-update-2.zip", made with `zip -r` from package/ plus its own
# localinfo.xml at version 2 and a start script that says it was updated; its MD5 is taken with
# md5sum, in upper case.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
demo="${1:?demo tree}"
out="${2:?output folder}"
port="${3:?port}"
base="http://localhost:$port"   # "localhost" becomes the LAN test address, 127.0.0.1

localinfo() {
    cat <<XML
<localinfo>
    <local>
        <UpdateInfoURL1>$base/cdn</UpdateInfoURL1>
        <ServerlistURL>$base/cfg</ServerlistURL>
        <AnnouncementURL>$base/cfg</AnnouncementURL>
        <version>$1</version>
    </local>
</localinfo>
XML
}

updateinfo() {
    cat <<XML
<!--servercfg-->
<update>
    <version>2</version>
    <PatchName>$1</PatchName>
    <PatchURL>$2</PatchURL>
    <MD5>$3</MD5>
</update>
XML
}

rm -rf "$out"
mkdir -p "$out/cfg" "$out/cdn/1" "$out/cdn/2" "$out/pkg"
cp "$here/www/cfg/server.cfg" "$here/www/cfg/announcement.cfg" "$out/cfg/"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cp -r "$here/package/." "$stage/"
mkdir -p "$stage/gameconfig/lua"
localinfo 2 > "$stage/gameconfig/localinfo.xml"
{
    cat "$demo/gameconfig/lua/ovgameclient.lua"
    printf '\nprint("demo: start script of data version 2, from the update package")\n'
} > "$stage/gameconfig/lua/ovgameclient.lua"
(cd "$stage" && zip -q -r "$out/pkg/demo-update-2.zip" .)
md5="$(md5sum "$out/pkg/demo-update-2.zip" | cut -c1-32 | tr 'a-f' 'A-F')"

updateinfo demo-update-2.zip "$base/pkg/demo-update-2.zip" "$md5" > "$out/cdn/1/updateinfo.xml"
updateinfo "" "" "" > "$out/cdn/2/updateinfo.xml"

cp "$here/installed/gameconfig/autoupdate.string" "$demo/gameconfig/"
localinfo 1 > "$demo/gameconfig/localinfo.xml"
echo "served tree in $out (package MD5 $md5); demo tree $demo at data version 1"
