#!/usr/bin/env bash
# Builds the benchmarks in ./build-bench (optimised) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B build-bench "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVT_BUILD_BENCH=ON -DVT_BUILD_TESTS=ON
cmake --build build-bench -j "$(nproc)"
# Benchmarks share the tests' support library, hence tests on above.
find build-bench/bench -type f -executable -name 'bench_*' | sort | while read -r b; do
  echo "== $b"
  "$b" "$@"
done
