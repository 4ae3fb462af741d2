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
