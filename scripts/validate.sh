#!/usr/bin/env bash
# Runs the public plug-in validators on the built plug-ins:
#   the instrument (VST3): the VST3 SDK's `validator -e`, pluginval at strictness 10,
#   and pluginval at 10 with its "Plugin state" test disabled (so that its state
#   restoration test runs after the other tests have moved every parameter);
#   the MIDI effect (VST2): pluginval at 10.
# Usage: bash scripts/validate.sh <folder holding validator and pluginval>
# Every run gets a fresh HOME; the logs go to $build/validation/. Fails when any run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
tools=$(cd "${1:?usage: validate.sh <validators folder>}" && pwd)
build="${TINDRAL_BUILD_DIR:-build}"
logs="$build/validation"
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

instrument=$(find "$build" -type d -name 'Tindral.vst3' -path '*/VST3/*' -not -path '*/tests/*' | head -n 1)
midiEffect=$(find "$build" -type f -name '*Tindral MFX.so' -path '*/VST/*' -not -path '*/tests/*' | head -n 1)
if [ -z "$instrument" ] || [ -z "$midiEffect" ]; then
    echo "validate: the built plug-ins are missing below $build" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "Plugin state" > "$scratch/disabled-tests.txt"

failures=0
# run <name> <expected last line pattern> <command...>
run() {
    local name=$1 pattern=$2
    shift 2
    local home="$scratch/home-$name" log="$logs/$name.log" start rc=0
    mkdir -p "$home"
    start=$(date +%s)
    HOME="$home" "$@" > "$log" 2>&1 || rc=$?
    local seconds=$(( $(date +%s) - start ))
    local summary
    summary=$(grep -E "$pattern" "$log" | tail -n 1 || true)
    if [ "$rc" -ne 0 ] || [ -z "$summary" ]; then
        echo "validate: $name FAILED (exit $rc, ${seconds} s): ${summary:-no summary}; log: $log" >&2
        grep -E '^!!! |\[Failed\]|failed!' "$log" | head -n 40 >&2 || true
        failures=$((failures + 1))
    else
        echo "validate: $name passed (${seconds} s): $summary"
    fi
}

pluginval=("$tools/pluginval" --strictness-level 10 --timeout-ms 600000)

run vst3-validator 'Result: [0-9]+ tests passed, 0 tests failed' \
    "$tools/validator" -e "$instrument"
run vst3-pluginval '^SUCCESS' \
    xvfb-run -a bash scripts/with-xsettings.sh "${pluginval[@]}" --validate "$instrument"
run vst3-pluginval-no-state-test '^SUCCESS' \
    xvfb-run -a bash scripts/with-xsettings.sh "${pluginval[@]}" --disabled-tests "$scratch/disabled-tests.txt" --validate "$instrument"
run mfx-pluginval '^SUCCESS' \
    xvfb-run -a bash scripts/with-xsettings.sh "${pluginval[@]}" --validate "$midiEffect"

if [ "$failures" -ne 0 ]; then
    echo "validate: $failures of 4 runs failed" >&2
    exit 1
fi
echo "validate: all 4 runs passed"
