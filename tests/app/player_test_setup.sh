# Sourced by the player-run tests after they set `here` (their own folder): their two arguments
# (the ovplayer binary, the demo tree), a work folder removed on exit (kept when KEEP is set, to
# look at a failed run), fail(), and the bundle tool built beside the player.
set -u
player="$1"
demo="$2"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
bundler="$(dirname "$player")/../tools/ovbundle"

# A copy of the demo game with its UI sources beside it, for runs that change the demo dialog
# before packing: `manifest` is the dialog's manifest in the copy.
copy_demo_with_sources() {
  cp -r "$demo" "$work/game"
  mkdir -p "$work/examples" "$work/scripts"
  cp -r "$demo/../demo-src" "$work/examples/demo-src"
  cp "$demo/../../scripts/pack-demo.sh" "$work/scripts/"
  manifest="$work/examples/demo-src/ui/uidemo.ui/manifest.json"
  grep -q '"children": \[' "$manifest" || fail "the demo dialog has no children"
}

# Packs one bundle of the test's own: REL is its path below the resource folder `res` (which the
# test sets first), MANIFEST the manifest's text, and FILE CONTENT one payload file beside it.
pack() {  # REL MANIFEST [FILE CONTENT]
  mkdir -p "$work/src/$1" "$(dirname "$res/$1")"
  printf '%s' "$2" >"$work/src/$1/manifest.json"
  if [ $# -ge 4 ]; then printf '%s' "$4" >"$work/src/$1/$3"; fi
  "$bundler" pack "$work/src/$1" "$res/$1" >/dev/null || fail "cannot pack $1"
}

# Packs a copy of the demo's bundle source REL (its folder below examples/demo-src, and the
# bundle's path below `res`) after changing it for the test: each EDIT is a FILE (relative to
# the folder) and Python statements run on its JSON as `d`, then written back. A folder with a
# generate.sh has it run after the edits, as pack-demo.sh does. The demo's own sources are left
# as they are.
pack_demo_copy() {  # REL [FILE STATEMENTS]...
  local rel="$1" from="$work/demo-src/$1"
  shift
  rm -rf "$from"
  mkdir -p "$from" "$(dirname "$res/$rel")"
  cp -r "$demo/../demo-src/$rel/." "$from/" || fail "no demo source $rel"
  while [ $# -ge 2 ]; do
    python3 - "$from/$1" "$2" <<'PY' || fail "cannot change $1 of the copy of $rel"
import json, os, sys
path, code = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as f:
    d = json.load(f)
exec(code)
with open(path, "w", encoding="utf-8") as f:
    json.dump(d, f, indent=1)
PY
    shift 2
  done
  if [ -f "$from/generate.sh" ]; then
    (cd "$from" && bash ./generate.sh) || fail "generate.sh of the copy of $rel failed"
  fi
  "$bundler" pack "$from" "$res/$rel" >/dev/null || fail "cannot pack the copy of $rel"
}

# Fails unless the demo's bundle source REL still holds what the test's positions rely on: the
# Python expression CHECK, on FILE's JSON as `d`, is true (the demo's world may change).
demo_source_has() {  # REL FILE CHECK WHAT
  python3 - "$demo/../demo-src/$1/$2" "$3" <<'PY' || fail "the demo's $1 no longer has $4"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}
