#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of every fuzz
# target, and a build of the benchmarks so they cannot rot.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh test

jobs=$(nproc)

echo "== sanitizer build and tests"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZVK_SANITIZE=ON -DZVK_BENCH=OFF
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 600)

echo "== benchmarks build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVK_TESTS=OFF -DZVK_BENCH=ON
cmake --build build/release -j "$jobs"

echo "== fuzz targets, a short run each"
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZVK_FUZZ=ON
cmake --build build/fuzz -j "$jobs"
fuzz_seconds=${ZVK_FUZZ_SECONDS:-15}
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="$root/fuzz/corpus/$name"
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  echo "-- $name for ${fuzz_seconds}s"
  if [ -d "$seeds" ]; then
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" "$seeds" 2>&1 | tail -n 3
  else
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" 2>&1 | tail -n 3
  fi
  test "${PIPESTATUS[0]}" -eq 0
done

echo "== all tests passed"
