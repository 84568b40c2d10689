#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into a build folder of their own and runs the
# whole suite under one Xvfb server. Not part of "make test" (a sanitized
# build is slow). The run fails on a failing test and on any sanitizer
# report, also one from a program a test starts: every report is written to
# a file under <build>/sanitizer/ and listed at the end.
#
#   scripts/test-sanitized.sh [ctest arguments]
#
# BUILD_DIR names the build folder (build-sanitize), JOBS the parallel
# compiles and tests (3), OPT the optimisation flag (-O1; -O2 is what a
# release build uses: give such a build a folder of its own, e.g.
# BUILD_DIR=build-sanitize-o2 OPT=-O2).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 2

build="${BUILD_DIR:-build-sanitize}"
jobs="${JOBS:-3}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi

opt="${OPT:--O1}"

start=$(date +%s)
# Configured every time, so that the folder builds with the flags asked for
# now (a configure that changes nothing rebuilds nothing).
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt -g1" \
    -DVT_SANITIZE=ON >/dev/null || exit 2
else
  cmake -S . -B "$build" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt -g1" -DVT_SANITIZE=ON >/dev/null || exit 2
fi
cmake --build "$build" -j "$jobs" || exit 2
built=$(date +%s)

reports="$PWD/$build/sanitizer"
rm -rf "$reports"
mkdir -p "$reports"
# A report ends the process that made it, so the test that ran it fails
# too; the report itself goes to a file of the process's own.
# Leaks are not checked: the toolkit and the libraries under it keep
# memory to the end of the process by design.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"

xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
status=$?
finished=$(date +%s)

found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  echo
  echo "Sanitizer reports:"
  for report in $found; do
    echo "--- $report"
    head -n 40 "$report"
  done
  status=1
fi
# UndefinedBehaviorSanitizer in the address sanitizer's runtime writes its
# reports to the test's own output whatever log_path says: they are found
# in the output CTest keeps of every test.
log="$build/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -a -q -E "runtime error:|ERROR: AddressSanitizer" "$log"; then
  echo
  echo "Sanitizer reports in the tests' output:"
  grep -a -E "runtime error:|ERROR: AddressSanitizer" "$log" | sort | uniq -c | head -n 40
  status=1
fi
echo "Build took $(( built - start )) s, the tests $(( finished - built )) s."
exit $status
