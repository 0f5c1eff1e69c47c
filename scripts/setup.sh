#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages, as root or
# through sudo) when it is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config python3 libgtest-dev libgmock-dev
          octave liboctave-dev gnuplot-nox fonts-freefont-otf
          ghostscript    # print -dpng through gnuplot needs it
          clang libclang-rt-14-dev    # the fuzz harnesses (libFuzzer)
          clang-format                # the layout check
          python3-numpy python3-pytest python3-setuptools python3-pip
          python3-matplotlib          # the Python package, its tests and demo
          nlohmann-json3-dev)         # the call trace's reader and writer
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
