#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need a
# display (label "gui") share one Xvfb server started here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
start=$(date +%s)
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
echo "Test run took $(( $(date +%s) - start )) s"
