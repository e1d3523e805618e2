#pragma once
#include "platform/PluginXml.h"
#include "platform/SettingsFiles.h"
#include "support/FakePluginInstance.h"
#include "support/TestHelpers.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace SoundTests
{
    inline juce::File toneFixtureVst3() { return TestHelpers::findInBuild ("Tone Fixture.vst3"); }
    inline const char* nekobiPath = "/usr/lib/vst/Nekobi-vst.so";
    inline const char* karsPath = "/usr/lib/vst/Kars-vst.so";

    inline std::optional<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const juce::String& path)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, path);
        if (found.isEmpty())
            return std::nullopt;
        return *found[0];
    }

    /** Scanned once per test program: loading the bundle to describe it is slow. */
    inline std::optional<juce::PluginDescription> toneFixtureDescription()
    {
        static const auto description = []
        {
            juce::VST3PluginFormat format;
            return describe (format, toneFixtureVst3().getFullPathName());
        }();
        return description;
    }

    inline std::optional<juce::PluginDescription> vst2Description (const char* path)
    {
        if (! juce::File (path).existsAsFile())
            return std::nullopt;
        juce::VSTPluginFormat format;
        return describe (format, path);
    }

    /** A copy of a Debian synth that a test removes and puts back, as on a machine where it
        is not (yet) installed; no description when the synth is not installed here. */
    struct SynthCopy
    {
        SynthCopy()
        {
            if (juce::File (karsPath).copyFileTo (file))
                description = vst2Description (file.getFullPathName().toRawUTF8());
        }
        void remove() const { file.deleteFile(); }
        bool putBack() const { return juce::File (karsPath).copyFileTo (file); }

        juce::File file = TestHelpers::makeTempFolder ("synth").getChildFile ("Kars-vst.so");
        std::optional<juce::PluginDescription> description;
    };

    /** Writes the scanner's settings file as the scanner program would, then moves its
        modification time on so that readers notice the change. */
    inline void writeKnownPlugins (const juce::Array<juce::PluginDescription>& types,
                                   const juce::StringArray& blacklisted = {},
                                   const juce::String& otherKeyValue = "kept")
    {
        auto options = ZB::makeSettingsFileOptions (ZB::scannerSettingsName);
        juce::PropertiesFile file (options);
        // Built from the end: prepending a child costs nothing, adding one walks them all.
        juce::XmlElement list ("KNOWNPLUGINS");
        for (int i = blacklisted.size(); --i >= 0;)
        {
            auto entry = std::make_unique<juce::XmlElement> ("BLACKLISTED");
            entry->setAttribute ("id", blacklisted[i]);
            list.prependChildElement (entry.release());
        }
        for (int i = types.size(); --i >= 0;)
            list.prependChildElement (ZB::PluginXml::toXml (types[i]).release());
        file.setValue ("pluginList", &list);
        file.setValue ("mainWindowPos", otherKeyValue);
        file.save();

        static juce::int64 bump = 0;
        bump += 10000;
        const auto f = ZB::getScannerSettingsFile();
        f.setLastModificationTime (juce::Time (juce::Time::getCurrentTime().toMilliseconds() + bump));
    }

    inline void removeKnownPlugins() { ZB::getScannerSettingsFile().deleteFile(); }

    /** A bare processor with parameters of its own, standing in for a hosted plug-in. */
    struct ParameterHost : FakePluginInstance
    {
        explicit ParameterHost (int automatable, int hidden = 0)
        {
            for (int i = 0; i < automatable; ++i)
                static_cast<juce::AudioProcessor&> (*this).addParameter (new juce::AudioParameterFloat ({ "p" + juce::String (i), 1 }, "Param " + juce::String (i), 0.0f, 1.0f, 0.1f));
            for (int i = 0; i < hidden; ++i)
                static_cast<juce::AudioProcessor&> (*this).addParameter (new juce::AudioParameterFloat ({ "h" + juce::String (i), 1 }, "Hidden " + juce::String (i),
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                                                             juce::AudioParameterFloatAttributes().withAutomatable (false)));
        }
        juce::AudioProcessorParameter* param (int i) const { return getParameters()[i]; }
    };
}
