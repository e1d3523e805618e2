#pragma once
#include "../events/Subscription.h"
#include <juce_audio_processors/juce_audio_processors.h>

/** Polls a parameter on the shared timer and calls back when its normalised
    value changed by more than the larger magnitude times float epsilon. */
class ParameterWatcher
{
public:
    ParameterWatcher (juce::AudioProcessorParameter& parameterToWatch, std::function<void()> onChange, bool callNow);

    static bool hasChanged (float lastValue, float currentValue);

private:
    void tick();

    juce::AudioProcessorParameter& parameter;
    std::function<void()> onChange;
    float lastValue;
    ZB::Events::Subscription subscription;
};
