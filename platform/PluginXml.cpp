/*
 * Turns plug-in descriptions into "PLUGIN" elements and back, and builds and matches the
 * identifiers that name a plug-in. The hexadecimal unique id ties the two together: the element
 * stores it as an attribute, and an identifier ends with it. A change to an attribute name or
 * number base in the writer needs the same change in the reader.
 */
#include "PluginXml.h"

namespace ZB::PluginXml
{
    juce::String uniqueIdToHex (int uniqueId)
    {
        // The step through uint32 stops sign extension: -1 gives "ffffffff", where widening the
        // int directly would give sixteen digits.
        return juce::String::toHexString ((juce::int64) (juce::uint32) uniqueId);
    }

    juce::String suffix (int uniqueId)
    {
        return "-" + uniqueIdToHex (uniqueId);
    }

    juce::String createIdentifierString (const juce::PluginDescription& d)
    {
        // Format "VST3", name "Synth" and id 26 give "VST3-Synth-1a".
        return d.pluginFormatName + "-" + d.name + suffix (d.uniqueId);
    }

    bool matchesIdentifierString (const juce::PluginDescription& d, const juce::String& identifier)
    {
        // Format and name are not compared, so a renamed plug-in still matches. The suffix's
        // leading "-" keeps id 1a from matching an identifier that ends in "-21a".
        return identifier.endsWithIgnoreCase (suffix (d.uniqueId));
    }

    std::unique_ptr<juce::XmlElement> toXml (const juce::PluginDescription& d)
    {
        auto e = std::make_unique<juce::XmlElement> ("PLUGIN");
        e->setAttribute ("name", d.name);
        // Left out when equal to the name, which the reader falls back to.
        if (d.descriptiveName != d.name)
            e->setAttribute ("descriptiveName", d.descriptiveName);
        e->setAttribute ("format", d.pluginFormatName);
        e->setAttribute ("category", d.category);
        e->setAttribute ("manufacturer", d.manufacturerName);
        e->setAttribute ("version", d.version);
        e->setAttribute ("file", d.fileOrIdentifier);
        e->setAttribute ("uniqueId", uniqueIdToHex (d.uniqueId));
        e->setAttribute ("isInstrument", d.isInstrument ? "1" : "0");
        // Both times are written as hexadecimal milliseconds: 1000 becomes "3e8".
        e->setAttribute ("fileTime", juce::String::toHexString (d.lastFileModTime.toMilliseconds()));
        e->setAttribute ("infoUpdateTime", juce::String::toHexString (d.lastInfoUpdateTime.toMilliseconds()));
        e->setAttribute ("numInputs", juce::String (d.numInputChannels));
        e->setAttribute ("numOutputs", juce::String (d.numOutputChannels));
        e->setAttribute ("isShell", d.hasSharedContainer ? "1" : "0");
        return e;
    }

    bool fromXml (const juce::XmlElement& e, juce::PluginDescription& d)
    {
        // Checked before anything is assigned, so a refused element leaves d unchanged.
        if (! e.getTagName().equalsIgnoreCase ("PLUGIN"))
            return false;

        // The name is read first because it is the default for the descriptive name below. A
        // missing attribute yields an empty string, 0 or false here, not the field's earlier
        // value.
        d.name = e.getStringAttribute ("name");
        d.descriptiveName = e.getStringAttribute ("descriptiveName", d.name);
        d.pluginFormatName = e.getStringAttribute ("format");
        d.category = e.getStringAttribute ("category");
        d.manufacturerName = e.getStringAttribute ("manufacturer");
        d.version = e.getStringAttribute ("version");
        d.fileOrIdentifier = e.getStringAttribute ("file");
        d.isInstrument = e.getBoolAttribute ("isInstrument", false);
        d.hasSharedContainer = e.getBoolAttribute ("isShell", false);
        d.lastFileModTime = juce::Time (e.getStringAttribute ("fileTime").getHexValue64());
        d.lastInfoUpdateTime = juce::Time (e.getStringAttribute ("infoUpdateTime").getHexValue64());
        d.numInputChannels = e.getIntAttribute ("numInputs");
        d.numOutputChannels = e.getIntAttribute ("numOutputs");
        // Eight digits fill the whole int, so "ffffffff" comes back as -1.
        d.uniqueId = e.getStringAttribute ("uniqueId", "0").getHexValue32();
        return true;
    }
}
