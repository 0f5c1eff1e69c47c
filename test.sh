#!/usr/bin/env bash
# Every test: installs what is missing, builds, runs all suites through
# CTest, then the unit suites again under the address and undefined-behaviour
# sanitizers.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

# Layout: every C and C++ source as the root .clang-format lays it out.
scripts/check-format.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"

# What users install: cmake --install into a scratch prefix (the demo run
# from there) and the Octave package through pkg install / pkg load.
scripts/check-install.sh build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQDA_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L "unit|simulator"

# The fuzz harnesses of tests/fuzz, about 20 seconds each (scripts/fuzz.sh
# builds build-fuzz/ with clang and the sanitizers).
scripts/fuzz.sh 20

# The Windows check: 32- and 64-bit Windows builds (MinGW-w64, installed
# when missing) and their tests under wine.
scripts/windows-check.sh
