#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test under a virtual X server
# with a settings manager, as a desktop has (scripts/with-xsettings.sh).
# The tests are built whatever an earlier configure chose (run.sh leaves them out),
# and a run that finds no test fails. TINDRAL_JOBS bounds the build and the tests run
# at once (every core when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DTINDRAL_BUILD_TESTS=ON
build="${TINDRAL_BUILD_DIR:-build}"
export CTEST_OUTPUT_ON_FAILURE=1
xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/with-xsettings.sh ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${TINDRAL_JOBS:-$(nproc)}" "$@"
if [ -x scripts/host-check.sh ]; then
    bash scripts/host-check.sh
fi
