#!/usr/bin/env bash
# Installs what the build needs, builds the player and plays the demo story headless in
# build/demo-run/ (scripts/run-demo.sh): extra arguments go to ovplayer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$OV_ROOT/scripts/install-deps.sh"
bash "$OV_ROOT/scripts/build.sh" release
exec bash "$OV_ROOT/scripts/run-demo.sh" "$OV_ROOT/build/release/app/ovplayer" "$OV_ROOT/build/release/tools/ovbundle" \
  "$OV_ROOT/build/demo-run" "$@"
