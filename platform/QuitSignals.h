#pragma once
#include <functional>

namespace ZB
{
    /** Turns SIGTERM, SIGINT and SIGHUP into a call on the message thread: the signal
        handler only writes to a pipe that the message loop watches. Install it
        once, from the message thread, after JUCE's message manager exists; the
        last installed callback is the one called. */
    void installQuitSignalHandler (std::function<void()> onQuitRequested);

    /** Stops watching and gives the signals back their default action. */
    void removeQuitSignalHandler();
}
