#pragma once
#include <functional>

namespace ZB::XConnectionLoss
{
    /** Calls onLost when the connection to the X server breaks (the server ended, the
        desktop session closed) and then ends the process with exit status 1, as the X
        client library would. Without this the framework's handler only stops the message
        loop, and the library ends the process as soon as that handler returns: nothing that
        a normal end writes is written.

        Install it on the message thread after the framework has opened its display (its
        handler is replaced). onLost runs on the message thread, inside the X call that found
        the loss, and must make no X call itself. A loss found on another thread is handed to
        the message thread, which is given a few seconds. */
    void install (std::function<void()> onLost);
}
