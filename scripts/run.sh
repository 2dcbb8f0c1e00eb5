#!/usr/bin/env bash
# Sets everything up, builds, and starts fillfront.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target fillfront
exec build/release/src/app/fillfront "$@"
