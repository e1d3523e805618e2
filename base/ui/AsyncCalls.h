#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace QM
{
/** Posts the function to the message thread; it runs only if the component still exists then. */
inline void callAsyncIfAlive (juce::Component* component, std::function<void()> function)
{
    juce::Component::SafePointer<juce::Component> alive (component);
    juce::MessageManager::callAsync ([alive, f = std::move (function)]
    {
        if (alive != nullptr && f != nullptr)
            f();
    });
}
}
