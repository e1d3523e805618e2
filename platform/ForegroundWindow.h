#pragma once
#include <functional>
#include <optional>

// Whether the window in front of the desktop belongs to this process. On X11 the
// window manager names the active window in the root window's _NET_ACTIVE_WINDOW;
// without a window manager (a bare X server) there is no answer, which counts as
// "no window of ours in front".
namespace ZB::Foreground
{
    using WindowId = unsigned long;

    /** The questions asked of the window system; tests give their own answers. */
    struct Query
    {
        /** The active top-level window, or nothing when no window manager says. */
        std::function<std::optional<WindowId>()> activeWindow;
        /** The process id a window declares (_NET_WM_PID), or nothing. */
        std::function<std::optional<long> (WindowId)> processOf;
        /** The top-level window (a child of the root) that holds this window; 0 when unknown. */
        std::function<WindowId (WindowId)> topLevelOf;
    };

    /** The X server's answers through a connection of our own (opened on first use). */
    const Query& x11Query();

    /** True when the active window is ours: it declares our process id, or it is the
        top-level window that holds our editor (hosts that show plug-ins from another
        process). editorWindow is the editor's native window, or 0. */
    bool isOursInFront (WindowId editorWindow, long ourProcessId, const Query& query);
    bool isOursInFront (WindowId editorWindow);
}
