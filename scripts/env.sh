# Shared settings of the build scripts (sourced, not run).
OV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$OV_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
OV_JOBS="${OV_JOBS:-$(nproc)}"
# Test builds keep line tables only: sanitizer reports still name files and lines, and the
# sixty-odd statically linked test programs stay small on disk.
OV_DEBUG_FLAGS=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
