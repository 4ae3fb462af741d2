#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache mold pkgconf git
  # script host
  libluajit-5.1-dev liblua5.1-0-dev lua-lpeg-dev
  # protocol buffers (protoc is a test oracle)
  libprotobuf-dev libprotoc-dev protobuf-compiler
  # class-library pieces
  libpugixml-dev libzip-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  libasio-dev libpcre2-dev libglm-dev libpng-dev libtsl-ordered-map-dev
  # ray queries against colliders (collision world only)
  libbullet-dev
  # JPEG photos
  libturbojpeg0-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # test peers
  nginx-light python3-pyftpdlib zip unzip curl openssl
  # launcher client: the DCE/RPC decoder of its tests, the Windows cross compiler of its check
  python3-impacket g++-mingw-w64-x86-64-posix
  # fuzzing (libFuzzer)
  clang-19 libclang-rt-19-dev
  # floor maps: navigation meshes, and the class library's binary formatter as a test oracle
  librecast-dev mono-mcs mono-runtime
  # regenerating the Chinese conversion table (tools/gen)
  opencc libopencc-data
  # call stacks of error lines (engine/core/StackTrace, the libbacktrace back end)
  libboost-stacktrace-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
