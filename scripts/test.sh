#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a short run of
# each fuzzer on its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs")

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DFILLFRONT_SANITIZE=ON \
  -DFILLFRONT_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../../tests/lsan.supp" \
  ctest --output-on-failure -j"$jobs" -LE exhaustive)

if [ -f fuzz/CMakeLists.txt ]; then
  scripts/fuzz.sh 30
fi
