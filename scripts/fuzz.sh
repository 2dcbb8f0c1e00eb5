#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# (default 60), as many at a time as there are cores, on its corpus in
# build/fuzz/corpus/TARGET, seeded from fuzz/ and kept from run to run so
# that it grows (a large one takes a short run's time to load: remove it to
# start afresh).  Inputs that crash are left in build/fuzz/crashes; copy
# them to fuzz/regressions/ once fixed.  A crash ends the script, once all
# have run, with the first failed fuzzer's status.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp_fuzz photo_fuzz script_fuzz fill_fuzz)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFILLFRONT_FUZZ=ON -DFILLFRONT_BUILD_APP=OFF -DFILLFRONT_BUILD_TESTS=OFF \
  -DFILLFRONT_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]}"

mkdir -p build/fuzz/crashes

# Runs fuzzer $1 for $seconds on its corpus; its status goes to
# build/fuzz/$1.status, its output to build/fuzz/$1.log.
run_one() {
  local t=$1 seeds=() extra=() present=() d status=0
  local corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  case $t in
    bmp_fuzz) seeds=(tests/data/bmpsuite/g tests/data/bmpsuite/q tests/data/bmpsuite/b fuzz/pictures fuzz/regressions/bmp) ;;
    photo_fuzz) seeds=(fuzz/seeds/photo fuzz/regressions/photo) ;;
    script_fuzz) seeds=(fuzz/seeds/script fuzz/regressions/script) ;;
    # A fill takes from a few microseconds to some 10 ms: the corpus drifts
    # to the large pictures, whose coverage is richest, and the fuzzer to a
    # hundred inputs a second.  Scaled by their time, the fast inputs are
    # mutated more often (the slow ones stay in the corpus and are mutated
    # too): three times the inputs a second, as much coverage.
    fill_fuzz) seeds=(fuzz/seeds/fill fuzz/regressions/fill) extra=(-entropic_scale_per_exec_time=1) ;;
  esac
  # Only the folders that exist (git keeps no empty regression folder).
  for d in "${seeds[@]}"; do [ -d "$d" ] && present+=("../../$d"); done
  # An input takes well under a second and the fuzzers some 500 MB (most of
  # it AddressSanitizer's quarantine): an input that runs 5 s has hung, and
  # a fuzzer that grows past 2 GB leaks or is blowing up.
  (cd build/fuzz && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    "./fuzz/$t" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -artifact_prefix=crashes/"$t"- -print_final_stats=1 ${extra[@]+"${extra[@]}"} \
    "corpus/$t" "${present[@]}") > "build/fuzz/$t.log" 2>&1 || status=$?
  echo "$status" > "build/fuzz/$t.status"
}

# As many fuzzers at a time as there are cores: each runs on one.
parallel=$(nproc)
for ((i = 0; i < ${#targets[@]}; i += parallel)); do
  for t in "${targets[@]:i:parallel}"; do
    echo "fuzz: $t for ${seconds}s"
    run_one "$t" &
  done
  wait
done

# Each run's end without the dictionary it recommends: the last status
# line (cov, ft), the totals, or what went wrong.  The whole log stays in
# build/fuzz/TARGET.log.  The first fuzzer that failed ends the script
# with its status.
failed=0
for t in "${targets[@]}"; do
  echo "fuzz: $t"
  sed '/Recommended dictionary/,/End of recommended dictionary/d' "build/fuzz/$t.log" | tail -n 25
  status=$(cat "build/fuzz/$t.status")
  [ "$failed" -ne 0 ] || failed=$status
done
exit "$failed"
