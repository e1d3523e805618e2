#!/usr/bin/env bash
# Builds the test programs and the editor host under ThreadSanitizer (clang-14) into
# ./build-tsan (or $TINDRAL_TSAN_DIR) and runs them: the test programs through CTest,
# then the editor host playing held notes for 30 s while it edits, undoes and plays
# random steps. Not part of the default build or of CI; it takes long. TINDRAL_JOBS
# bounds the build and the test programs run at once (3 when unset).
#
#   bash scripts/tsan.sh                 install what the build needs (apt), build, run
#                                        the tests and the editor host: both parts run
#                                        and are reported, whichever fails
#   bash scripts/tsan.sh build           build only
#   bash scripts/tsan.sh tests [-R re]   run the test programs (ctest arguments follow)
#   bash scripts/tsan.sh host            run the editor host's playing session only
#
# Reports from framework code are silenced by tests/tsan/suppressions.txt (each entry
# says why); any other report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${TINDRAL_TSAN_DIR:-build-tsan}"
jobs="${TINDRAL_JOBS:-3}"
what="${1:-all}"
[ $# -gt 0 ] && shift

export TSAN_OPTIONS="suppressions=$root/tests/tsan/suppressions.txt halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/with-xsettings.sh)

build_all()
{
    bash scripts/install-deps.sh clang-14 libclang-rt-14-dev
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTINDRAL_TSAN=ON -DTINDRAL_BUILD_TESTS=ON
    cmake --build "$build" --parallel "$jobs"
}

run_tests()
{
    # The valgrind run has nothing to add under the sanitizer (and cannot run it).
    "${xvfb[@]}" ctest --test-dir "$build" --output-on-failure --no-tests=error -E memcheck -j "$jobs" "$@"
}

run_host()
{
    local log="$build/tsan-editorhost.log"
    if ! "${xvfb[@]}" "$build/tests/editorhost/tindral_editor_host" --play-session 30 2> "$log"; then
        echo "editor host: failed (see $log)"; tail -50 "$log"; return 1
    fi
    if grep -q "WARNING: ThreadSanitizer" "$log"; then
        echo "editor host: ThreadSanitizer reports (see $log)"; return 1
    fi
    echo "editor host: 30 s of playing with edits, undos and random steps, no report"
}

# Both parts run whatever the first gives; the summary names each part's result.
run_both()
{
    local tests=passed host=passed
    run_tests "$@" || tests=failed
    run_host || host=failed
    echo "ThreadSanitizer run: test programs $tests, editor host $host"
    [ "$tests" = passed ] && [ "$host" = passed ]
}

case "$what" in
    build) build_all ;;
    tests) run_tests "$@" ;;
    host)  run_host ;;
    all)   build_all; run_both "$@" ;;
    *)     echo "usage: $0 [all|build|tests|host]"; exit 2 ;;
esac
