/*
 * Decides whether the active X11 window belongs to this process. The test in isOursInFront works
 * on the three callbacks of a Query and makes no X call itself; x11Query supplies the callbacks
 * that ask the server. Those go through quietly, which locks the one shared connection, silences X
 * errors and hands over the display, null when none could be opened. A question without an answer
 * counts against the window being ours.
 */
#include "ForegroundWindow.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <mutex>
#include <unistd.h>

namespace ZB::Foreground
{
namespace
{
/** One display connection for these questions, never shared with the framework's. */
struct Connection
{
    std::mutex lock;
    Display* display = nullptr;
    // Set before the open, so a failed attempt is remembered too: without an X server the open is
    // tried once and get() returns null from then on.
    bool tried = false;

    Display* get()
    {
        if (! tried)
        {
            tried = true;
            display = XOpenDisplay (nullptr);
        }
        return display;
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

Connection& connection()
{
    static Connection c;
    return c;
}

/** One CARDINAL or WINDOW value of a window property; nothing when absent. */
std::optional<unsigned long> readProperty (Display* display, ::Window window, const char* name, Atom type)
{
    const Atom atom = XInternAtom (display, name, True); // only when some client made it
    if (atom == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> result;
    // Asks for a single 32-bit item. Xlib hands format 32 data over as unsigned long, even where
    // that is eight bytes wide, hence the cast.
    if (XGetWindowProperty (display, window, atom, 0, 1, False, type, &actualType, &format, &count, &remaining, &data) == Success
        && data != nullptr && actualType == type && format == 32 && count == 1)
        result = *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return result;
}

// Xlib's default handler ends the process on a protocol error; this one lets the failed call
// return instead.
int ignoreErrors (Display*, XErrorEvent*) { return 0; }

/** Runs a query with X errors (a window that vanished meanwhile) silenced. */
template <typename Function>
auto quietly (Function&& f)
{
    auto& c = connection();
    // Held while f runs, so f must not call quietly again: the mutex is not recursive.
    const std::lock_guard<std::mutex> guard (c.lock);
    auto* display = c.get();
    auto previous = XSetErrorHandler (ignoreErrors);
    auto result = f (display);
    // Errors may arrive after the request that caused them; the round trip brings them in while
    // they are still ignored.
    if (display != nullptr)
        XSync (display, False);
    XSetErrorHandler (previous);
    return result;
}
}

const Query& x11Query()
{
    static const Query query {
        [] {
            return quietly ([] (Display* d) -> std::optional<WindowId>
            {
                if (d == nullptr)
                    return std::nullopt;
                auto window = readProperty (d, DefaultRootWindow (d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
                if (! window || *window == 0)
                    return std::nullopt;
                return *window;
            });
        },
        [] (WindowId window) {
            return quietly ([window] (Display* d) -> std::optional<long>
            {
                if (d == nullptr)
                    return std::nullopt;
                auto pid = readProperty (d, (::Window) window, "_NET_WM_PID", XA_CARDINAL);
                if (! pid)
                    return std::nullopt;
                return (long) *pid;
            });
        },
        [] (WindowId window) {
            return quietly ([window] (Display* d) -> WindowId
            {
                if (d == nullptr || window == 0)
                    return 0;
                ::Window current = (::Window) window;
                for (int depth = 0; depth < 64; ++depth)
                {
                    ::Window root = 0, parent = 0, *children = nullptr;
                    unsigned int count = 0;
                    if (! XQueryTree (d, current, &root, &parent, &children, &count))
                        return 0;
                    if (children != nullptr)
                        XFree (children);
                    // With editor E in client C in frame F below the root, the walk goes E, C, F
                    // and returns F.
                    if (parent == root || parent == 0)
                        return current;
                    current = parent;
                }
                return 0;
            });
        }
    };
    return query;
}

bool isOursInFront (WindowId editorWindow, long ourProcessId, const Query& query)
{
    const auto active = query.activeWindow != nullptr ? query.activeWindow() : std::nullopt;
    if (! active || *active == 0)
        return false;
    if (query.processOf != nullptr)
        if (const auto pid = query.processOf (*active); pid && *pid == ourProcessId)
            return true;
    if (editorWindow != 0 && query.topLevelOf != nullptr)
    {
        const auto holder = query.topLevelOf (editorWindow);
        // Under a window manager that adds frames the active window is C and the holder F, so the
        // active window's own top level is compared too. The test for 0 keeps two unknown answers
        // from matching.
        if (holder != 0 && (holder == *active || holder == query.topLevelOf (*active)))
            return true;
    }
    return false;
}

bool isOursInFront (WindowId editorWindow)
{
    return isOursInFront (editorWindow, (long) getpid(), x11Query());
}
}
