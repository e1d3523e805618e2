// The plug-in window's foreground rule against the X server itself: a window of another
// process named active on the root window hides it; our own window named active brings it
// back. (Xvfb runs no window manager, so the test names the active window itself.)
#include "WindowTestRig.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
/** Our own connection that plays the window manager's part: it says which window is active. */
struct ActiveWindowNamer
{
    ActiveWindowNamer() : display (XOpenDisplay (nullptr)) {}
    ~ActiveWindowNamer()
    {
        if (display == nullptr)
            return;
        XDeleteProperty (display, DefaultRootWindow (display), atom ("_NET_ACTIVE_WINDOW"));
        if (stranger != 0)
            XDestroyWindow (display, stranger);
        XSync (display, False);
        XCloseDisplay (display);
    }

    Atom atom (const char* name) { return XInternAtom (display, name, False); }

    /** A window that says it belongs to another process. */
    ::Window makeStranger()
    {
        stranger = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        const unsigned long otherPid = 1;
        XChangeProperty (display, stranger, atom ("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&otherPid), 1);
        XSync (display, False);
        return stranger;
    }

    void nameActive (::Window window)
    {
        const unsigned long value = window;
        XChangeProperty (display, DefaultRootWindow (display), atom ("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (&value), 1);
        XSync (display, False);
    }

    Display* display;
    ::Window stranger = 0;
};
}

TEST (PluginWindowForeground, HidesForAnotherProgramsActiveWindowAndReturnsForOurs)
{
    ActiveWindowNamer namer;
    ASSERT_NE (namer.display, nullptr);

    LinkRig rig;
    int x = 100, y = 100;
    bool lastOpen = false, keep = false;
    HostManager::WindowArgs args;
    args.instance = &rig.hosted;
    args.savedPosX = &x;
    args.savedPosY = &y;
    args.lastOpenState = &lastOpen;
    args.keepWindow = &keep;
    args.table = &rig.table;
    args.isEditorShowing = [] { return false; };
    args.onFocusGained = [] {};
    std::unique_ptr<HostedPluginWindow> window;
    args.onClose = [&] { window.reset(); };
    window = std::make_unique<HostedPluginWindow> (std::move (args));
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto own = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    namer.nameActive (namer.makeStranger());
    TestHelpers::tickSharedTimer();
    EXPECT_FALSE (window->isVisible()) << "another program's window is in front";

    namer.nameActive (own);
    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (window->isVisible()) << "our own window is in front again";

    namer.nameActive (0);
    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (window->isVisible()) << "no active window: it stays";
}
