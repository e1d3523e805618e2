#include "BypassParameter.h"
#include <cmath>

BypassParameter::BypassParameter() : juce::RangedAudioParameter (juce::ParameterID ("byps", 0), "Dummy Bypass")
{
}

juce::String BypassParameter::getName (int) const
{
    // Hosts that ask for a short name get the whole one.
    return "Dummy Bypass";
}

juce::String BypassParameter::getText (float normalisedValue, int) const
{
    return normalisedValue > 0.5f ? bypassedText : activeText;
}

float BypassParameter::getValueForText (const juce::String& text) const
{
    // The parameter's own texts come back as what they show, so a saved bypass
    // survives a reload; anything else is read as a number.
    const auto trimmed = text.trim();
    if (trimmed == bypassedText)
        return 1.0f;
    if (trimmed == activeText)
        return 0.0f;

    const auto number = trimmed.getFloatValue();
    return std::isfinite (number) ? juce::jlimit (0.0f, 1.0f, number) : 0.0f;
}
