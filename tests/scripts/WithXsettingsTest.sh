#!/usr/bin/env bash
# scripts/with-xsettings.sh runs its command beside a settings manager that owns the
# display's settings while the command runs, ends it afterwards, and ends with the
# command's own status, whatever it was.
set -uo pipefail
failed=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got '$2', expected '$3'"; failed=1; else echo "ok: $1"; fi; }

for status in 0 1 3; do
    bash scripts/with-xsettings.sh sh -c "exit $status"
    check "the command's status $status comes back" "$?" "$status"
done

# Inside the command the manager is the wrapper's child and has taken the selection.
inside=$(bash scripts/with-xsettings.sh bash -c 'pgrep -P "$PPID" -x xsettingsd')
check "a settings manager runs beside the command" "$([ -n "$inside" ] && echo yes)" "yes"
if [ -n "$inside" ]; then
    check "the manager ends with the command" "$(kill -0 "$inside" 2>/dev/null && echo running || echo ended)" "ended"
fi
exit $failed
