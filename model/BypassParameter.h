#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** The bypass parameter hosts ask for. Nothing reads it: the processor plays on
    when a host bypasses it, so it only stores its value and names its state. */
class BypassParameter : public juce::RangedAudioParameter
{
public:
    BypassParameter();

    float getValue() const override { return value; }
    void setValue (float newValue) override { value = newValue; }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return false; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    static constexpr const char* bypassedText = "Bypassed";
    static constexpr const char* activeText = "Active";

private:
    std::atomic<float> value { 0.0f };
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 0.01f, 1.0f, false };
};
