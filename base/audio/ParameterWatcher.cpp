/*
 * Compares a parameter with its last seen value on each timer tick and calls back when it differs
 * enough.
 */
#include "ParameterWatcher.h"

ParameterWatcher::ParameterWatcher (juce::AudioProcessorParameter& parameterToWatch,
                                    std::function<void()> callback, bool callNow)
    : parameter (parameterToWatch),
      onChange (std::move (callback)),
      lastValue (parameterToWatch.getValue()),
      subscription ([this] { tick(); })
{
    jassert (onChange != nullptr);
    if (callNow)
        onChange();
}

bool ParameterWatcher::hasChanged (float last, float current)
{
    const auto magnitude = std::max (std::abs (last), std::abs (current));
    // The tolerance scales with the values: near 1.0 it is about 1.2e-7, while a move from 0 to
    // anything else counts.
    return std::abs (last - current) > magnitude * std::numeric_limits<float>::epsilon();
}

void ParameterWatcher::tick()
{
    if (! hasChanged (lastValue, parameter.getValue()))
        return;

    lastValue = parameter.getValue();
    onChange();
}
