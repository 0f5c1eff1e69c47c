#!/usr/bin/env bash
# Runs the demo on the simulated module: the acquisition in octave-cli, then
# romprog in check mode on the same rack. Expects a build in build/ (or the
# directory QDA7720_BIN names); the picture goes to build/demo.png (or the
# file QDA7720_DEMO_PNG names).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${QDA7720_BIN:-build/bin}
export QDA7720_BIN=$bin
export QDA7720_DEMO_PNG=${QDA7720_DEMO_PNG:-$PWD/build/demo.png}
octave-cli --no-history --no-init-file --quiet --path "$bin" examples/qda7720_demo.m
echo
echo "romprog, check mode:"
"$bin/romprog" -f "$bin/srcrom.bin"
