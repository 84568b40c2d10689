#!/usr/bin/env bash
# Builds and starts the program. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/vantorelle "$@"
else
  echo "No display found: starting under Xvfb."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/vantorelle "$@"
fi
