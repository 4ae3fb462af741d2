#!/usr/bin/env bash
# Packs the demo's bundles from examples/demo-src into a game tree's package folder.
#   scripts/pack-demo.sh OVBUNDLE GAME_TREE
set -euo pipefail
bundler="$1"
tree="$2"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/demo-src"
for b in uifont:ui/uifont shader:shader/shader ui:ui/ui material:ui/material; do
  out="$tree/Orvane/resource/${b#*:}.bundle"
  mkdir -p "$(dirname "$out")"
  "$bundler" pack "$src/${b%%:*}" "$out" >/dev/null
done
