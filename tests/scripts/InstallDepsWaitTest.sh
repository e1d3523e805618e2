#!/usr/bin/env bash
# scripts/install-deps.sh started while another run of it installs waits for that run to end
# before it looks at what is missing (two of the project's commands started at once). Runs on a
# machine where everything is installed already, so the script itself installs nothing here.
set -uo pipefail
failed=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got '$2', expected '$3'"; failed=1; else echo "ok: $1"; fi; }

export TMPDIR="$(mktemp -d)"
trap 'rm -rf "$TMPDIR"' EXIT
release="$TMPDIR/release"
mkfifo "$release"

# The other run: holds the script's lock until it is told to let go.
( exec 9> "$TMPDIR/tindral-install-deps.lock"; flock 9; echo held > "$TMPDIR/held"; read -r _ < "$release" ) &
holder=$!
until [ -e "$TMPDIR/held" ]; do sleep 0.05; done

bash scripts/install-deps.sh > "$TMPDIR/out" 2>&1 &
second=$!
# Either it reaches the lock and waits there (a flock of its own), or it ends without waiting.
until pgrep -P "$second" -x flock > /dev/null || ! kill -0 "$second" 2>/dev/null; do sleep 0.05; done
check "the second run waits for the first" "$(kill -0 "$second" 2>/dev/null && echo waiting || echo ended)" "waiting"

echo go > "$release"
wait "$holder"
wait "$second"
check "the second run ends well once the first has" "$?" "0"
exit $failed
