#!/usr/bin/env bash
# Runs a command on the current X display with an XSETTINGS manager beside it, as every
# desktop has one. Without it the framework asks gsettings (a child process) for the theme
# and the scale, and closes that child's pipe twice: a race with any thread that opens a
# file at that moment (the second close can take that file away), which under the thread
# sanitizer crashes the sanitizer's own runtime.
set -euo pipefail
dir="$(mktemp -d)"
printf 'Net/ThemeName "Adwaita"\nGdk/WindowScalingFactor 1\n' > "$dir/xsettings"
xsettingsd -c "$dir/xsettings" 2> "$dir/log" &
daemon=$!
end_daemon() { kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; rm -rf "$dir"; }
trap end_daemon EXIT
# Ready once it owns the settings selection; if it ends instead, the command runs without it.
until grep -q "Took ownership" "$dir/log" || ! kill -0 $daemon 2>/dev/null; do sleep 0.05; done
# The command's own status, not the ended daemon's.
status=0
"$@" || status=$?
exit "$status"
