#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo on the
# simulated module (acquisition in Octave, then romprog in check mode).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
examples/run_demo.sh
