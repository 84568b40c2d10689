#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (with
# AddressSanitizer and UBSan) and runs each for a while. Not part of
# `make test`: clang and its runtime are installed here, for this only.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Defaults: 300 seconds, every target. BUILD_DIR (default build-fuzz) holds
# the build, the corpora (BUILD_DIR/fuzz-corpus/<target>) and what the runs
# find (BUILD_DIR/fuzz-findings/<target>-crash-...). JOBS sets the build's
# parallelism (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_math_parser fuzz_quickadd fuzz_settings_file fuzz_state_file fuzz_skin_document
           fuzz_package fuzz_calendar_file fuzz_calendar_text fuzz_lua_script fuzz_skin_ini)
fi
build=${BUILD_DIR:-build-fuzz}

bash scripts/install-deps.sh
missing=()
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ CCACHE_BASEDIR=$PWD cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BUILD_FUZZ=ON -DVT_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target "${targets[@]}"

corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
mkdir -p "$corpus" "$findings"
/usr/bin/python3 tests/fuzz/make_seeds.py "$corpus"

# The targets write their inputs to files: a folder in memory keeps the
# disk (and its syncs) out of the way.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Leaks are checked after every input; what the toolkit keeps for the
# life of the process is not ours to free.
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0"

status=0
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t"
  dict=()
  if [ -f "tests/fuzz/$t.dict" ]; then dict=(-dict="tests/fuzz/$t.dict"); fi
  if [ "$t" = fuzz_state_file ]; then dict=(-dict=tests/fuzz/fuzz_settings_file.dict); fi
  if [ "$t" = fuzz_calendar_text ]; then dict=(-dict=tests/fuzz/fuzz_calendar_file.dict); fi
  # Menus, bitmaps and windows need the toolkit's graphical part: these
  # targets get a display of their own.
  display=()
  case "$t" in
    fuzz_lua_script | fuzz_skin_ini) display=(xvfb-run -a -s "-screen 0 1280x1024x24") ;;
  esac
  echo "== $t: $seconds s"
  start=$(date +%s)
  if "${display[@]}" "$build/tests/fuzz/$t" "$corpus/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$t-" \
      >"$findings/$t.log" 2>&1; then
    echo "   clean after $(( $(date +%s) - start )) s"
  else
    echo "   FOUND something after $(( $(date +%s) - start )) s: see $findings/$t.log"
    status=1
  fi
done
exit $status
