#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the normal build, the
# example program against the installed library, then the AddressSanitizer +
# UndefinedBehaviorSanitizer build, then a short run of each fuzzer on its
# corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs")

# The fill as a library: installed with its CMake package, and the example
# program built against the installed package and run.
rm -rf build/install build/example
cmake --install build/release --prefix build/install >/dev/null
cmake -S examples -B build/example -DCMAKE_PREFIX_PATH="$PWD/build/install" >/dev/null
cmake --build build/example -j"$jobs"
build/example/fill_example build/example/filled.ppm

# The sanitizer build with clang, which compiles it in half the time that
# g++ takes; each test program runs in a few parts rather than a process a
# case (see tests/CMakeLists.txt).
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DFILLFRONT_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DFILLFRONT_TEST_SHARDS=4 -DFILLFRONT_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/../../tests/lsan.supp" \
  ctest --output-on-failure -j"$jobs" -LE exhaustive)

if [ -f fuzz/CMakeLists.txt ]; then
  scripts/fuzz.sh 30
fi
