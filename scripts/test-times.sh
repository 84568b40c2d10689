#!/usr/bin/env bash
# Runs the whole suite at chosen moments and in far time zones, one run
# after another, to find tests that pass only at certain hours, on certain
# days or in the zone of the machine. Not part of "make test": a run of all
# takes as long as ten suites.
#
#   scripts/test-times.sh                 every run below
#   scripts/test-times.sh midnight dst    only the runs of these names
#   scripts/test-times.sh --list          the runs and what they set
#
# A moment is set with libfaketime: each test program (and each program it
# starts) begins at that wall-clock time, in the run's zone, and its clock
# runs on from there; monotonic clocks stay real, so time-outs and elapsed
# times are unchanged. The zone is set with TZ; an empty zone leaves the
# machine's own. Extra ctest arguments go after "--", e.g. "-- -R Store".
# The build folder (BUILD_DIR, "build") is brought up to date first; JOBS
# sets the parallel compiles and tests (3).
set -uo pipefail
cd "$(dirname "$0")/.."

# name|zone|moment (empty: the real time)
runs=(
  "midnight||2026-06-15 00:00:30"
  "morning||2026-06-16 10:44:00"
  "new-year||2026-12-31 23:59:50"
  "dst|Europe/Berlin|2026-03-29 01:59:00"
  "us-eve|America/New_York|2026-03-07 20:00:00"
  "eu-eve|Europe/Berlin|2026-10-24 20:00:00"
  "christmas||2026-12-24 13:00:00"
  "kiritimati|Pacific/Kiritimati|"
  "pago-pago|Pacific/Pago_Pago|"
  "new-york|America/New_York|"
)

chosen=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --list)
      printf '%s\n' "${runs[@]}" | awk -F'|' '{ printf "%-11s TZ=%-18s %s\n", $1, ($2 == "" ? "(machine)" : $2), ($3 == "" ? "now" : $3) }'
      exit 0 ;;
    --) shift; extra=("$@"); break ;;
    *) chosen+=("$1") ;;
  esac
  shift
done

build="${BUILD_DIR:-build}"
jobs="${JOBS:-3}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "$build is not configured: run scripts/build.sh first" >&2
  exit 2
fi
cmake --build "$build" -j "$jobs" >/dev/null || exit 2
library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' | head -n1)
if [ -z "$library" ]; then
  echo "libfaketime is missing: run scripts/install-deps.sh" >&2
  exit 2
fi

failed=()
summary=()
for run in "${runs[@]}"; do
  IFS='|' read -r name zone moment <<<"$run"
  if [ ${#chosen[@]} -gt 0 ] && [[ ! " ${chosen[*]} " == *" $name "* ]]; then
    continue
  fi
  environment=()
  if [ -n "$zone" ]; then environment+=("TZ=$zone"); fi
  if [ -n "$moment" ]; then
    environment+=("LD_PRELOAD=$library" "FAKETIME=@$moment" "FAKETIME_DONT_FAKE_MONOTONIC=1")
  fi
  echo "=== $name: TZ=${zone:-(machine)} at ${moment:-now}"
  start=$(date +%s)
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    env "${environment[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" "${extra[@]}" \
    >"$build/times-$name.log" 2>&1
  status=$?
  took=$(( $(date +%s) - start ))
  result=$(grep -E '^[0-9]+% tests passed' "$build/times-$name.log" | tail -n1)
  if [ $status -ne 0 ]; then
    failed+=("$name")
    summary+=("$name: FAILED after ${took} s (${result:-no result}); see $build/times-$name.log")
    grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Subprocess|SEGFAULT|Exception|Not Run)' "$build/times-$name.log" | sed 's/^/    /'
  else
    summary+=("$name: passed in ${took} s (${result})")
  fi
  echo "${summary[-1]}"
done

echo
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ]
