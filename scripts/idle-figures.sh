#!/usr/bin/env bash
# What an idle instance costs, beside the bare tone fixture in the same host: context
# switches a second of all threads (audio running, nothing held) without an editor and with
# an idle open one, and the X requests and replies a second of the idle editor (all of the
# host's connections, counted by xtrace between the marks the editor host makes).
#
#   bash scripts/idle-figures.sh [BUILD_DIR]      (needs xvfb-run and xtrace)
#
# TINDRAL_PLUGIN names another Tindral bundle to measure (an older build, say).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
host="$build/tests/editorhost/tindral_editor_host"
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24" bash scripts/with-xsettings.sh)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

measure()
{
    local name="$1" plugin="$2"
    "${xvfb[@]}" "$host" --plugin "$plugin" --idle-figures | grep "idle" | sed "s/^editor-host: /$name: /"
    # The same again through xtrace's proxy display, for the editor's X traffic.
    "${xvfb[@]}" bash -c "xtrace -c -D :$((200 + RANDOM % 700)) -o '$work/$name.xtrace' -- '$host' --plugin '$plugin' --idle-figures > /dev/null"
    awk -v name="$name" '
        /TINDRAL_IDLE_EDITOR_FROM/ { inside = 1; next }
        /TINDRAL_IDLE_EDITOR_TO/   { inside = 0 }
        inside && /^[0-9]+:<:/ { requests++ }
        inside && /^[0-9]+:>:.*Reply/ { replies++ }
        END { printf "%s: idle editor: %.1f X requests and %.1f X replies a second\n", name, requests / 8.0, replies / 8.0 }
    ' "$work/$name.xtrace"
}

measure tindral "${TINDRAL_PLUGIN:-$(find "$build" -name Tindral.vst3 -type d | head -1)}"
measure fixture "$(find "$build" -name "Tone Fixture.vst3" -type d | head -1)"
