#!/usr/bin/env bash
# Packs the demo's bundles from examples/demo-src into the folder of packaged bundles
# (<tree>/Orvane/resource on the desktop, <tree>/streamingassets on the phones):
# every folder there holding a manifest.json becomes the bundle of that relative path.
#   scripts/pack-demo.sh OVBUNDLE BUNDLE_FOLDER
set -euo pipefail
bundler="$1"
dest="$2"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/demo-src"
while IFS= read -r manifest; do
  rel="${manifest#"$src"/}"
  rel="${rel%/manifest.json}"
  out="$dest/$rel"
  mkdir -p "$(dirname "$out")"
  "$bundler" pack "$src/$rel" "$out" >/dev/null
done < <(find "$src" -name manifest.json | sort)
