#!/usr/bin/env bash
# The scene dump of the demo: two runs with one seed give the same dump, which holds the blob
# shadow pool; bad --scene-dump values stop the player with exit code 2.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$demo" "$work/game"
bundler="$(dirname "$player")/../tools/ovbundle"
bash "$demo/../../scripts/pack-demo.sh" "$bundler" "$work/game/Orvane/resource" || fail "cannot pack the demo's bundles"

for run in 1 2; do
    cp -r "$work/game" "$work/run$run"
    (cd "$work/run$run" && "$player" --root . --frames 210 --dt 0.033333 --seed 7 \
        --scene-dump 200:dump.json --scene-dump 5:early.json >out.txt 2>err.txt) \
        || fail "run $run exited $?: $(cat "$work/run$run/err.txt")"
    [ -f "$work/run$run/dump.json" ] || fail "run $run wrote no dump"
    [ -f "$work/run$run/early.json" ] || fail "run $run wrote no second dump"
done
cmp -s "$work/run1/dump.json" "$work/run2/dump.json" \
    || fail "two runs with --seed 7 dumped differently: $(diff "$work/run1/dump.json" "$work/run2/dump.json" | head -20)"

python3 - "$work/run1/dump.json" <<'PY' || fail "the dump does not hold the shadow pool"
import json, sys
dump = json.load(open(sys.argv[1]))
assert dump["frame"] == 200, "dumped after frame %s" % dump["frame"]
kept = [s for s in dump["scenes"] if s["name"] == "DontDestroyOnLoad"]
assert kept, "no kept-across-loads scene in the dump"
shadows = [o for o in kept[0]["objects"] if o["path"].startswith("shadow_plane")]
assert len(shadows) == 15, "%d shadow copies" % len(shadows)
for o in shadows:
    assert o["position"] == [0, 0, 0], o["position"]
    assert o["rotation"] == [0, 0, 0, 1], o["rotation"]
    renderers = [c for c in o["components"] if c["type"] == "MeshRenderer"]
    assert len(renderers) == 1, o["components"]
    mats = renderers[0]["fields"]["materials"]
    assert [m["shader"] for m in mats] == ["Custom/BlobShadow"], mats
    assert mats[0]["disabledPasses"] == [], mats
for s in dump["scenes"]:
    for o in s["objects"]:
        assert o["components"][0]["type"] == "Transform", o["path"]
# The entry object, with its component under its C++ name.
entry = [o for s in dump["scenes"] for o in s["objects"] if o["path"] == "GameInterface"]
assert len(entry) == 1, "%d GameInterface objects" % len(entry)
assert [c["type"] for c in entry[0]["components"]] == ["Transform", "GameInterface"], entry[0]["components"]
PY

for bad in "0:x.json" "abc:x.json" "5:" "5" ":x.json"; do
    err="$("$player" --root "$work/game" --frames 1 --scene-dump "$bad" 2>&1 >/dev/null)"
    [ $? -eq 2 ] || fail "--scene-dump '$bad' should exit 2"
    grep -q "^ovplayer: --scene-dump" <<<"$err" || fail "--scene-dump '$bad' gives no reason: $err"
done
"$player" --root "$work/game" --frames 1 --scene-dump >/dev/null 2>&1; [ $? -eq 2 ] || fail "--scene-dump without a value should exit 2"

# A dump that cannot be written is an error line; the run goes on.
err="$("$player" --root "$work/game" --frames 3 --dt 0.1 --scene-dump "2:$work/nowhere/d.json" 2>&1 >/dev/null)" \
    || fail "a dump that cannot be written stopped the run"
grep -q "ERROR: ovplayer: --scene-dump: cannot write" <<<"$err" || fail "an unwritable dump is not reported: $err"
echo "scene dump ok"
