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
# A desktop's window manager has made its atoms before any program starts. The framework looks
# them up "if they exist" when it opens the display and then uses them anyway: on a bare server
# a plug-in's first window (a question shown at the editor's start) then draws BadAtom errors,
# which end a host whose own error handler is not installed yet. The manager's connection keeps
# them (the server resets only when its last client leaves).
python3 - <<'PY' || true
import ctypes, ctypes.util
x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if display:
    for name in ("WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING "
                 "_NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE "
                 "_NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE "
                 "_NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_RESIZE "
                 "_NET_WM_ACTION_FULLSCREEN _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE").split():
        x11.XInternAtom(display, name.encode(), 0)
    x11.XCloseDisplay(display)
PY
# The command's own status, not the ended daemon's.
status=0
"$@" || status=$?
exit "$status"
