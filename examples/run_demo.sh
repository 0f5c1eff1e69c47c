#!/usr/bin/env bash
# Runs the demo on the simulated module: the acquisition in octave-cli, then
# romprog in check mode on the same rack. Expects a build in build/ (or the
# directory QDA7720_BIN names).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${QDA7720_BIN:-build/bin}
export QDA7720_BIN=$bin
octave-cli --no-history --no-init-file --quiet examples/demo.m
echo
echo "romprog, check mode:"
"$bin/romprog" -f "$bin/srcrom.bin"
