#!/usr/bin/env bash
# Configures and builds everything into ./build (or $TINDRAL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TINDRAL_BUILD_DIR:-build}"
jobs="${TINDRAL_JOBS:-$(nproc)}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TINDRAL_BUILD_TYPE:-Release}" "$@"
cmake --build "$build" --parallel "$jobs"
