#!/usr/bin/env bash
# Packs the demo's bundles from examples/demo-src into the folder of packaged bundles
# (<tree>/Orvane/resource on the desktop, <tree>/streamingassets on the phones):
# every folder there holding a manifest.json becomes the bundle of that relative path.
# A folder that also holds a generate.sh is copied to a scratch folder first, where its
# generate.sh makes the payloads that are not kept in the source tree (the floor map from its
# drawn layout); the copy is packed. Nothing is written into examples/demo-src.
#   scripts/pack-demo.sh OVBUNDLE BUNDLE_FOLDER
set -euo pipefail
bundler="$1"
dest="$2"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/demo-src"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
while IFS= read -r manifest; do
  rel="${manifest#"$src"/}"
  rel="${rel%/manifest.json}"
  out="$dest/$rel"
  mkdir -p "$(dirname "$out")"
  from="$src/$rel"
  if [ -f "$from/generate.sh" ]; then
    from="$scratch/$rel"
    mkdir -p "$from"
    cp -r "$src/$rel/." "$from/"
    (cd "$from" && bash ./generate.sh) || { echo "pack-demo.sh: generate.sh of $rel failed" >&2; exit 1; }
  fi
  "$bundler" pack "$from" "$out" >/dev/null
done < <(find "$src" -name manifest.json | sort)
