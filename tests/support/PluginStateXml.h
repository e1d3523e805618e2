#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** The processor's own state out of the framework's VST3 envelope (its "IComponent"
    element holds our block in base64), or null when the envelope has none. */
inline std::unique_ptr<juce::XmlElement> innerVst3State (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock outer;
    plugin.getStateInformation (outer);
    auto envelope = juce::AudioProcessor::getXmlFromBinary (outer.getData(), (int) outer.getSize());
    if (envelope == nullptr || envelope->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (envelope->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
}
