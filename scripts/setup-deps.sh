#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent and quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang lld clang-format
  libspdlog-dev libfmt-dev libutfcpp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libomp-dev zlib1g-dev libjpeg62-turbo-dev
  libminizip-dev libisal-dev
  libpng-dev libcharls-dev pngcheck unzip exiv2 libimage-exiftool-perl
  libjpeg-turbo-progs python3 python3-pil
  libopencv-dev
  rapidjson-dev
  ocl-icd-libopencl1 pocl-opencl-icd opencl-c-headers opencl-clhpp-headers clinfo
  libsdl2-2.0-0 libsdl2-dev
)

missing_of() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || echo "$p"
  done
}

install() {
  [[ $# -eq 0 ]] && return 0
  echo "setup-deps: installing $*"
  local sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

mapfile -t missing < <(missing_of "${packages[@]}")
install "${missing[@]}"

# The sanitizer and libFuzzer runtimes must be those of the clang that is installed.
clang_major=$(clang -dumpversion | cut -d. -f1)
mapfile -t missing < <(missing_of "libclang-rt-${clang_major}-dev")
install "${missing[@]}"
