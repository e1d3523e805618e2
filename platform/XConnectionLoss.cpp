#include "XConnectionLoss.h"
#include <juce_events/juce_events.h>
#include <X11/Xlib.h>
#include <atomic>
#include <cstdlib>

namespace ZB::XConnectionLoss
{
    namespace
    {
        std::function<void()> callback;
        std::atomic<bool> handling { false };

        [[noreturn]] void runCallbackAndEnd()
        {
            if (callback)
                callback();
            // No static destructor may run: the framework's would talk to the lost server.
            std::_Exit (1);
        }

        int onIoError (Display*)
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                if (! handling.exchange (true))
                    runCallbackAndEnd();
            }
            else if (! handling.exchange (true))
            {
                juce::MessageManager::callAsync ([] { runCallbackAndEnd(); });
            }

            // Another thread (or a second loss found while the first is handled): the message
            // thread ends the process; it may be waiting for this thread's display lock, so
            // the wait is bounded.
            juce::Thread::sleep (5000);
            std::_Exit (1);
        }
    }

    void install (std::function<void()> onLost)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        callback = std::move (onLost);
        XSetIOErrorHandler (onIoError);
    }
}
