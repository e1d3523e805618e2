#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The "PLUGIN" element: the one XML form of a plug-in description that the
// instrument and the scanner program both write and read, and the identifier
// by which saved states and sound presets name a plug-in.
namespace ZB::PluginXml
{
    /** A "PLUGIN" element with exactly the attributes both programs agree on. */
    std::unique_ptr<juce::XmlElement> toXml (const juce::PluginDescription& description);

    /** Reads a "PLUGIN" element (tag compared ignoring case); false for any other element.
        Fields the element does not carry keep what the caller put there. */
    bool fromXml (const juce::XmlElement& element, juce::PluginDescription& description);

    /** Lower-case hexadecimal of the id's 32 bits, no leading zeros. */
    juce::String uniqueIdToHex (int uniqueId);

    /** "-" and the hexadecimal unique id: the end of every identifier of that plug-in. */
    juce::String suffix (int uniqueId);

    /** Format name, "-", name, "-", hexadecimal unique id: no file hash, so it is the
        same on every computer. */
    juce::String createIdentifierString (const juce::PluginDescription& description);

    /** The identifier ends with the description's suffix, ignoring case. */
    bool matchesIdentifierString (const juce::PluginDescription& description, const juce::String& identifier);
}
