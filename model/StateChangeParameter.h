#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

/** "Save State Change": moved only where a host takes nothing but a moved parameter as a
    change of its project (ZB::Audio::ProjectChangeReporter). It records nothing the
    musician did, so hosts do not offer it for automation; nothing reads its value. */
class StateChangeParameter : public juce::AudioParameterBool
{
public:
    StateChangeParameter() : juce::AudioParameterBool (juce::ParameterID ("dummy", 1), "Save State Change", false) {}

    bool isAutomatable() const override { return false; }
};
