/*
 * Requests three fonts by name ahead of their use, once per process, from a callback on the
 * message thread.
 */
#include "EditorWarmUp.h"
#include "base/ui/FontManager.h"
#include <juce_events/juce_events.h>
#include <atomic>

namespace EditorWarmUp
{
void schedule()
{
    static std::atomic<bool> scheduled { false };
    // exchange() returns the old value, so even with several threads calling, one caller alone
    // queues the work.
    if (scheduled.exchange (true))
        return;

    juce::MessageManager::callAsync ([]
    {
        for (const auto* name : { "NimbusSanL-Regu.ttf", "NimbusSanL-Bold.ttf", "Roboto-Regular.ttf" })
            juce::ignoreUnused (getNamedFont (name, 15.0f));
    });
}
}
