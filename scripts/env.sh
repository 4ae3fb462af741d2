# Shared settings of the build scripts (sourced, not run).
OV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$OV_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
OV_JOBS="${OV_JOBS:-$(nproc)}"
