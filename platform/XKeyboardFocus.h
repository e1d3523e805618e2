#pragma once

/** The X keyboard focus of a window that lies inside another program's window (a plug-in's
    editor inside its host's), through the framework's own connection to the X server.

    A key goes to the window that has the focus, or to the window under the pointer when that
    lies inside the focused one, and from there up through the windows that hold it until a
    window takes keys. A window that takes no keys therefore leaves them to the host's windows
    around it. Message thread only; without an X display every call does nothing. */
namespace ZB::XKeyboardFocus
{
    using WindowId = unsigned long;

    /** The window that has the keyboard; 0 when no window has it (None, or the window under
        the pointer). */
    WindowId focusedWindow();

    /** True when the window is the ancestor or lies inside it. */
    bool isWithin (WindowId window, WindowId ancestor);

    /** The window of the program that holds this one: the nearest window above it that a
        window manager manages, else the outermost one below the root; 0 when it has none. */
    WindowId holderOf (WindowId window);

    /** Whether key presses over the window come to this program or go on to the windows it lies in. */
    void setTakesKeys (WindowId window, bool takes);

    /** Gives the window the keyboard, when it is on screen. */
    void focus (WindowId window);
}
