#!/usr/bin/env bash
# Builds the benchmarks in ./build-bench (optimised) and runs every one of
# them; arguments go to each benchmark program (e.g. --benchmark_filter=...).
# Without a display they share one Xvfb server. A benchmark that fails is
# reported and the others still run; the script then ends with an error
# naming the failed ones.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# Benchmarks share the tests' support library, hence tests on.
cmake -S . -B build-bench "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVT_BUILD_BENCH=ON -DVT_BUILD_TESTS=ON
cmake --build build-bench -j "$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/run-benchmarks.sh build-bench "$@"
fi
exec bash scripts/run-benchmarks.sh build-bench "$@"
