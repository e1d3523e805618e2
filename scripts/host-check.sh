#!/usr/bin/env bash
# Loads the built plug-ins into a headless Ardour 7 session (Debian's ardour,
# Dummy backend): the instrument and the MIDI-effect edition each drive a
# Debian VST2 synth, which sounds only when our plug-in sends it the pattern.
# Also checks that every parameter survives a session save and reload through
# our own saved state alone (Ardour's copy of the values is removed first).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${TINDRAL_BUILD_DIR:-build}"
synth="${TINDRAL_HOST_CHECK_SYNTH:-/usr/lib/vst/Nekobi-vst.so}"

instrument=$(find "$build" -type d -name 'Tindral.vst3' -path '*/VST3/*' -not -path '*/tests/*' | head -n 1)
midiEffect=$(find "$build" -type f -name '*Tindral MFX.so' -path '*/VST/*' -not -path '*/tests/*' | head -n 1)

chains=()
[ -n "$instrument" ] && chains+=(--chain "$instrument,$synth")
[ -n "$midiEffect" ] && chains+=(--chain "$midiEffect,$synth")
if [ ${#chains[@]} -eq 0 ]; then
    echo "host-check: no built plug-in found below $build" >&2
    exit 1
fi

log="${TINDRAL_HOST_CHECK_LOG:-$build/ardour-host-check.log}"
# A held chord: the pattern plays it in steps, so the synth hears notes only from us.
exec tools/ardour-host-check/ardour-host-check.sh --expect-audio --strict-state --pattern hold --notes 48,55,60 \
    --seconds 4 --log "$log" "${chains[@]}"
