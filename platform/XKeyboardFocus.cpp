// Compiled without the shared precompiled header: the framework shows its X11 window system
// (the display it opened) only to a file that asks for the X headers before including it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XKeyboardFocus.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xatom.h>

namespace ZB::XKeyboardFocus
{
namespace
{
// The framework's connection: a window's input selection belongs to the connection that made it.
Display* frameworkDisplay()
{
    // Asks without creating, so a call made before the framework's windowing exists gets null and
    // the public functions return early.
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}

/** The window's parent, or 0 at the root (or when the window is gone). */
::Window parentOf (Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    // Xlib allocates the child list although only the parent is wanted; it stays null for a window
    // without children.
    if (children != nullptr)
        XFree (children);
    // Turning the root into 0 ends every walk just below it, so isWithin is false for a child
    // window when the root is given as ancestor.
    return parent == root ? 0 : parent;
}

bool isManaged (Display* display, ::Window window)
{
    // True means the atom is looked up, not created: if no client has ever named WM_STATE on this
    // server, no window can carry it.
    const Atom state = XInternAtom (display, "WM_STATE", True);
    if (state == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // A missing property still gives Success, with the type set to None, so both checks are
    // needed.
    const bool found = XGetWindowProperty (display, window, state, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                           &remaining, &data) == Success && type != None;
    if (data != nullptr)
        XFree (data);
    return found;
}

constexpr long keyEvents = KeyPressMask | KeyReleaseMask;
constexpr int maxDepth = 64;  // no window tree is deeper; a loop cannot arise, but the walk stays bounded
}

WindowId focusedWindow()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return 0;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus (display, &focused, &revert);
    // None is already 0; PointerRoot is 1 and would otherwise pass for a window's id.
    return focused == PointerRoot ? 0 : (WindowId) focused;
}

bool isWithin (WindowId window, WindowId ancestor)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || window == 0 || ancestor == 0)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // Starts at the window itself, so a window is within itself. For window 30 inside 20 inside
    // 10, ancestor 10 is found on the third round.
    for (int depth = 0; window != 0 && depth < maxDepth; ++depth)
    {
        if (window == ancestor)
            return true;
        window = parentOf (display, (::Window) window);
    }
    return false;
}

WindowId holderOf (WindowId window)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || window == 0)
        return 0;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    WindowId outermost = 0;
    auto above = parentOf (display, (::Window) window);
    for (int depth = 0; above != 0 && depth < maxDepth; ++depth)
    {
        // The nearest managed window wins, so a frame that the window manager put around it is not
        // reached. Without a manager the walk goes on to the top and the last window seen is the
        // answer.
        if (isManaged (display, above))
            return above;
        outermost = above;
        above = parentOf (display, above);
    }
    return outermost;
}

void setTakesKeys (WindowId window, bool takes)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || window == 0)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, (::Window) window, &attributes) == 0)
        return;
    // XSelectInput replaces this connection's whole mask, so the new one is built from the current
    // mask; otherwise the window would lose its other events, such as exposures.
    const long wanted = takes ? (attributes.your_event_mask | keyEvents) : (attributes.your_event_mask & ~keyEvents);
    if (wanted != attributes.your_event_mask)
        XSelectInput (display, (::Window) window, wanted);
    // Requests wait in Xlib's buffer; without the flush the change could sit there until a later
    // call sends it.
    XFlush (display);
}

void focus (WindowId window)
{
    auto* display = frameworkDisplay();
    if (display == nullptr || window == 0)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes;
    // The server answers a focus request for a window that is not viewable with an error. Viewable
    // means that the window and all its ancestors are mapped.
    if (XGetWindowAttributes (display, (::Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
        return;
    XSetInputFocus (display, (::Window) window, RevertToParent, CurrentTime);
    XFlush (display);
}
}
