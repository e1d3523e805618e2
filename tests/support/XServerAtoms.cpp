// What a test program that shows windows needs of its X server and its host, set up before main.
// - A bare X server (Xvfb without a window manager) lacks the window-manager atoms that JUCE looks
//   up "if they exist" and then sets anyway, which ends the process with BadAtom as soon as a
//   top-level window (an alert) is made. Interning them (JUCE reads them when its GUI starts)
//   gives the server what a desktop has.
// - JUCE installs a forgiving X error handler only in a standalone application; a plug-in lives
//   under its host's. Without one, Xlib's default handler ends the program on the first error,
//   and on a shared server a window can vanish between two requests (JUCE asks for the focused
//   window, then for its parent, while a program beside this one closes that window). As a host
//   does, the error is told on stderr and the program goes on.
#include <X11/Xlib.h>
#include <cstdio>
#include <initializer_list>

namespace
{
int tellAndGoOn (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error (the program goes on, as under a host): %s, request %d, resource 0x%lx\n",
                  text, (int) event->request_code, (unsigned long) event->resourceid);
    return 0;
}

struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        XSetErrorHandler (tellAndGoOn);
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
