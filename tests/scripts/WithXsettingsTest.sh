#!/usr/bin/env bash
# scripts/with-xsettings.sh runs its command beside a settings manager that owns the
# display's settings while the command runs, ends it afterwards, and ends with the
# command's own status, whatever it was.
set -uo pipefail
failed=0
check() { if [ "$2" != "$3" ]; then echo "FAIL: $1: got '$2', expected '$3'"; failed=1; else echo "ok: $1"; fi; }

# On an X server of its own: the manager the wrapper starts takes the display's settings from
# the one already there, which then ends, and the tests that share the test display would go
# on without one. The server writes its display number once it accepts clients.
dir="$(mktemp -d)"
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3> "$dir/display" 2> /dev/null &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -rf "$dir"' EXIT
until grep -q '^[0-9]*$' "$dir/display" 2> /dev/null || ! kill -0 "$server" 2> /dev/null; do sleep 0.05; done
export DISPLAY=":$(cat "$dir/display")"
check "its own X server runs" "$(kill -0 "$server" 2> /dev/null && echo yes)" "yes"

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
# The command finds the atoms a window manager makes, as on a desktop.
atom=$(bash scripts/with-xsettings.sh python3 -c '
import ctypes, ctypes.util
x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
display = x11.XOpenDisplay(None)
print("made" if display and all(x11.XInternAtom(display, n, 1) for n in (b"WM_PROTOCOLS", b"WM_STATE", b"_NET_WM_WINDOW_TYPE")) else "missing")')
check "the window manager's atoms exist for the command" "$atom" "made"
exit $failed
