#!/usr/bin/env bash
# Run by scripts/pack-demo.sh in a scratch copy of this folder, before the copy is packed.
set -euo pipefail
python3 make-floormap.py f0-layout.json f0.json
