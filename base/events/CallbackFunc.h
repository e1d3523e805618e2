#pragma once
#include <functional>

namespace ZB
{
    /** A copyable wrapper of one function, handed to juce::MessageManager::callAsync. */
    struct CallbackFunc
    {
        std::function<void()> func;
        void operator()() const { if (func) func(); }
    };
}
