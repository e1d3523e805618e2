/*
 * Checks how the front window is judged to be ours or not, first on an invented set of windows and
 * then on the real X server. The first test hands isOursInFront a Query of three lambdas that
 * answer from the case and two maps, so no window has to exist. The second lets the same function
 * ask the server itself.
 */
#include "platform/ForegroundWindow.h"
#include <gtest/gtest.h>
#include <map>

using namespace ZB::Foreground;

TEST (ForegroundWindow, OursWhenTheActiveWindowIsOurProcessOrHoldsOurEditor)
{
    constexpr long us = 4242;
    // Window tree: 10 holds 11 (our editor, shown by a host in another process); 20 is ours by pid.
    const std::map<WindowId, WindowId> topLevels { { 10, 10 }, { 11, 10 }, { 20, 20 }, { 30, 30 } };
    // Window 99 is in neither map, so the lambdas answer nullopt for its pid and 0 for its top
    // level.
    const std::map<WindowId, long> pids { { 10, 777 }, { 20, us }, { 30, 999 } };

    struct Case
    {
        std::optional<WindowId> active;
        WindowId editor;
        bool expected;
        const char* what;
    } cases[] = {
        { std::nullopt, 11, false, "no window manager: no front window" },
        { WindowId (0), 11, false, "no active window" },
        { WindowId (20), 0, true, "the active window declares our pid" },
        { WindowId (10), 11, true, "the active window holds our editor" },
        { WindowId (30), 11, false, "another program in front" },
        { WindowId (10), 0, false, "a host window while we have no editor" },
        { WindowId (99), 11, false, "an unknown window" },
    };
    for (const auto& c : cases)
    {
        Query query {
            [&] { return c.active; },
            [&] (WindowId w) -> std::optional<long> { auto it = pids.find (w); return it == pids.end() ? std::nullopt : std::optional<long> (it->second); },
            [&] (WindowId w) -> WindowId { auto it = topLevels.find (w); return it == topLevels.end() ? 0 : it->second; },
        };
        // For active window 10 the pid is 777, not 4242, yet editor 11 has top level 10, so true
        // is expected.
        EXPECT_EQ (isOursInFront (c.editor, us, query), c.expected) << c.what;
    }
}

TEST (ForegroundWindow, ABareXServerHasNoFrontWindow)
{
    // Xvfb without a window manager: nobody sets _NET_ACTIVE_WINDOW.
    EXPECT_FALSE (x11Query().activeWindow().has_value());
    EXPECT_FALSE (isOursInFront (0));
}
