#!/usr/bin/env bash
# Runs every benchmark program of a build folder (first argument); the other
# arguments go to each program. One that fails does not stop the others.
set -uo pipefail
build=$1
shift
failed=()
while read -r program; do
  echo "== $program"
  if ! "$program" "$@"; then
    echo "== $program failed"
    failed+=("$program")
  fi
done < <(find "$build/bench" -type f -executable -name 'bench_*' | sort)
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed benchmarks: ${failed[*]}" >&2
  exit 1
fi
