#!/usr/bin/env bash
# The editor soak: each built plug-in (the VST3 instrument, then the VST2 MIDI-effect edition)
# in our editor host under a virtual display, with the factory content installed in a fresh home.
# A chord is held on a running transport while TIME, BARS, MODE's arrows, ARP, the dice, undo,
# CLEAR ALL and single steps' CLEAR STEP are clicked at random (from the seed) with the X server's own pointer and keys,
# and every note the plug-in sends is checked as it comes: each note it turned on ends within
# the longest a hit can last (plus one block); while the cycle has a filled step a note-on comes
# within one cycle; no note is turned on twice without an off between. Before the random clicks
# come three aimed ones: TIME from 4/4 to 3/4 while the last step of a pattern whose first three
# steps were cleared plays (ARP on). A breach prints the seed, the rule, the offending events and
# the clicks before them; the run then fails.
#
#   bash scripts/editor-soak.sh [SECONDS [SEED]]
#
# SECONDS per edition (default 180), SEED for the clicks (default: from the clock; both editions
# use it). TINDRAL_SOAK_EDITIONS chooses ("vst3 mfx", the default, or one of them). The first
# click of each control is pictured in build/soak-shots. It uses ./build (scripts/build.sh with
# -DTINDRAL_BUILD_TESTS=ON makes the host).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build"
seconds="${1:-180}"
seed="${2:-$(date +%s)}"
editions="${TINDRAL_SOAK_EDITIONS:-vst3 mfx}"
host="$build/tests/editorhost/tindral_editor_host"
generator="$build/tools/factory-content/TindralFactoryContent"
for needed in "$host" "$generator"; do
    if [ ! -x "$needed" ]; then
        echo "editor-soak: $needed is not built (TINDRAL_JOBS=3 bash scripts/build.sh -DTINDRAL_BUILD_TESTS=ON)" >&2
        exit 2
    fi
done
vst3="$(find "$build" -type d -name 'Tindral.vst3' -not -path '*/tests/*' | head -n 1)"
mfx="$(find "$build" -type f -path '*/VST/*' -name '*Tindral MFX.so' -not -path '*/tests/*' | head -n 1)"

home="$(mktemp -d "${TMPDIR:-/tmp}/tindral-editor-soak.XXXXXX")"
trap 'rm -rf "$home"' EXIT
content="$home/.local/share/Quellmark/Tindral"
mkdir -p "$content" "$home/.config/Quellmark/Tindral"
# The sampler sounds name the factory samples, which come first.
python3 scripts/make-factory-samples.py "$content" > /dev/null
"$generator" "$content" > /dev/null
printf '%s\n' "$content" > "$home/.config/Quellmark/Tindral/InstallLocation"
shots="$build/soak-shots"
mkdir -p "$shots"

status=0
for edition in $editions; do
    case "$edition" in
        vst3) plugin="$vst3"; named=() ;;
        mfx) plugin="$mfx"; named=(--prefix mfx-) ;;
        *) echo "editor-soak: no edition \"$edition\" (vst3, mfx)" >&2; exit 2 ;;
    esac
    if [ -z "$plugin" ]; then
        echo "editor-soak: the $edition plug-in is not built" >&2
        status=1
        continue
    fi
    echo "editor-soak: $edition for $seconds s, seed $seed"
    xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/with-xsettings.sh \
        "$host" --home "$home" --plugin "$plugin" --soak "$seconds" --seed "$seed" --soak-aimed 3 --out "$shots" "${named[@]}" \
        || status=1
done
exit $status
