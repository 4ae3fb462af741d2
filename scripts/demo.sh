#!/usr/bin/env bash
# Installs what the build needs, builds the player and runs the demo game data headless.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$OV_ROOT/scripts/install-deps.sh"
bash "$OV_ROOT/scripts/build.sh" release
# The client writes logs and preferences into its data tree: run a copy.
run="$OV_ROOT/build/demo-run"
rm -rf "$run"
cp -r "$OV_ROOT/examples/demo" "$run"
bash "$OV_ROOT/scripts/pack-demo.sh" "$OV_ROOT/build/release/tools/ovbundle" "$run/Orvane/resource"
"$OV_ROOT/build/release/app/ovplayer" --root "$run" --frames "${OV_DEMO_FRAMES:-300}" --dt 0.033333 "$@"
echo "demo: finished; log files are in $run/Orvane/resource/tempdata/"
ls "$run/Orvane/resource/tempdata/" 2>/dev/null || true
