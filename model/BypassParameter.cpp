#include "BypassParameter.h"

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
    return normalisedValue > 0.5f ? "Bypassed" : "Active";
}

float BypassParameter::getValueForText (const juce::String& text) const
{
    return juce::jlimit (0.0f, 1.0f, text.getFloatValue());
}
