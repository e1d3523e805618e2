#!/usr/bin/env bash
# Redraws every embedded picture into resources/images with our own generator.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TINDRAL_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TINDRAL_BUILD_TYPE:-Release}"
cmake --build "$build" --target tindral_regenerate_art
