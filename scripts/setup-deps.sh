#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent and quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang lld libclang-rt-14-dev
  libspdlog-dev libfmt-dev libutfcpp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libomp-dev zlib1g-dev libjpeg62-turbo-dev
  libminizip-dev libisal-dev
  libpng-dev libcharls-dev pngcheck unzip exiv2
  libjpeg-turbo-progs
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup-deps: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
