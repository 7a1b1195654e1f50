#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of every fuzz
# target, and a build of the benchmarks so they cannot rot.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh test

jobs=$(nproc)

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZVK_SANITIZE=ON -DZVK_BENCH=OFF
cmake --build build/asan -j "$jobs"

# The end-to-end tests spend most of their time waiting on the programs they
# run, so the tests run two per core and the cores they leave idle build the
# fuzz targets meanwhile. The benchmarks are built beside the fuzz targets, by
# clang, only so that they cannot rot: measure them in a Release build
# (README.md, Layout).
echo "== tests, with the fuzz targets and benchmarks building beside them"
setsid bash -c 'CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
                  -DZVK_FUZZ=ON -DZVK_BENCH=ON && cmake --build build/fuzz -j "$1"' \
  _ "$jobs" >build/fuzz-build.log 2>&1 &
fuzz_build=$!
trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/asan && ctest --output-on-failure -j "$((jobs * 2))" --timeout 600)
if ! wait "$fuzz_build"; then
  tail -n 60 build/fuzz-build.log
  echo "the fuzz targets and benchmarks did not build"
  exit 1
fi
trap - EXIT
echo "-- fuzz targets and benchmarks built"

echo "== fuzz targets, a short run each"
fuzz_seconds=${ZVK_FUZZ_SECONDS:-15}
# One fuzz target per core at a time; each writes its output to its own log and
# its exit status to a file, so a failure is reported by name with its log.
fuzz_one() {
  local target=$1 name corpora
  name=$(basename "$target")
  corpora=("build/fuzz/corpus/$name")
  mkdir -p "${corpora[0]}"
  [ -d "$root/fuzz/corpus/$name" ] && corpora+=("$root/fuzz/corpus/$name")
  set +e
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "${corpora[@]}" >"build/fuzz/$name.log" 2>&1
  echo $? >"build/fuzz/$name.status"
}
rm -f build/fuzz/*.status
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "-- $(basename "$target") for ${fuzz_seconds}s"
  fuzz_one "$target" &
done
wait
fuzz_failed=0
for status in build/fuzz/*.status; do
  name=$(basename "$status" .status)
  if [ "$(cat "$status")" != 0 ]; then
    echo "-- $name failed:"
    tail -n 40 "build/fuzz/$name.log"
    fuzz_failed=1
  fi
done
test "$fuzz_failed" -eq 0

echo "== all tests passed"
