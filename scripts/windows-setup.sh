#!/usr/bin/env bash
# Installs the Windows cross toolchain and wine (32- and 64-bit) from Debian
# when they are missing. Run as root or with sudo. MinGW-w64 for 32-bit
# Windows in the win32 thread model (Debian's default: no C++ threads, the
# deliverables must build with it) and for 64-bit Windows in the posix
# thread model (the unit tests need C++ threads); GoogleTest's sources for
# the cross-built tests.
set -euo pipefail

packages=(g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
          binutils-mingw-w64-x86-64 googletest wine wine64 wine32:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
# wine32 comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
