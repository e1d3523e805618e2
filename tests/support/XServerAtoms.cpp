// A bare X server (Xvfb without a window manager) lacks the window-manager atoms that JUCE looks
// up "if they exist" and then sets anyway, which ends the process with BadAtom as soon as a
// top-level window (an alert) is made. Interning them before main (JUCE reads them when its GUI
// starts) gives the server what a desktop has.
#include <X11/Xlib.h>
#include <initializer_list>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE",
                                "_NET_WM_ACTION_CLOSE" })
                XInternAtom (display, name, False);
            // Kept open: Xvfb resets, dropping the atoms, when its last client leaves.
            XSync (display, False);
        }
    }
};

const WindowManagerAtoms internedBeforeMain;
}
