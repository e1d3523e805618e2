// Compiled without the shared precompiled header: the framework shows its X11 window system
// (the display it opened) only to a file that asks for the X headers before including it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XEventQueueWatch.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <X11/Xlibint.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cstdint>

namespace ZB::XEventQueueWatch
{
namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);
constexpr int firstCoreEvent = 2; // KeyPress, a name the framework's headers take back

class Watch : public juce::DeletedAtShutdown
{
public:
    Watch (Display* d, int fd) : display (d), wakeFd (fd)
    {
        current = this;
        // The core events; an extension's events (the shared-memory paint completions) each
        // wake the loop anyway when they arrive. The display stays locked until the table of
        // previous converters is whole: another thread reading events runs the hook (with the
        // display locked) as soon as it is set, and the hook calls on through that table.
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            for (int type = firstCoreEvent; type < GenericEvent; ++type)
                previous[(size_t) type] = XESetWireToEvent (display, type, noteQueued);
        }
        juce::LinuxEventLoop::registerFdCallback (wakeFd, [this] (int) { handOver(); });
    }

    ~Watch() override
    {
        juce::LinuxEventLoop::unregisterFdCallback (wakeFd);
        for (int type = firstCoreEvent; type < GenericEvent; ++type)
            XESetWireToEvent (display, type, previous[(size_t) type]);
        current = nullptr;
        ::close (wakeFd);
    }

    static inline std::atomic<Watch*> current { nullptr };

private:
    Display* const display;
    const int wakeFd;
    std::array<WireToEvent, GenericEvent> previous {};
    std::atomic<bool> woken { false };

    /** Called by the client library, with the display locked, for each event it reads from
        the server into its queue, whichever call read it. Makes no request. */
    static Bool noteQueued (Display* d, XEvent* event, xEvent* wire)
    {
        auto* self = current.load();
        const auto type = (size_t) (wire->u.u.type & 0x7f);
        const Bool keep = self->previous[type] (d, event, wire);
        if (! self->woken.exchange (true))
        {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (self->wakeFd, &one, sizeof (one));
        }
        return keep;
    }

    /** On the message thread: what the framework's own handler did not take yet goes to it now. */
    void handOver()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (wakeFd, &count, sizeof (count));
        woken = false;
        if (XEventsQueued (display, QueuedAlready) > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    }
};
}

void start()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (Watch::current.load() != nullptr)
        return;
    auto* windowing = juce::XWindowSystem::getInstance();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    const int fd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0)
        new Watch (display, fd);
}

bool isRunning() { return Watch::current.load() != nullptr; }
}
