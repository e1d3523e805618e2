// The XML the scanner writes for the instrument, and the worker replies it reads.
#include "scanner/App/ScannerSettings.h"
#include "scanner/Scanning/PluginScannerSubprocess.h"
#include "scanner/Structures/CustomKnownPluginList.h"
#include "platform/PluginXml.h"
#include <gtest/gtest.h>

using namespace PluginScanner;

namespace
{
    // Holds the values that are easiest to lose or alter in XML: a negative id, a time above 32
    // bits, and the two fields that the shared format must not carry. Fields left out here, such
    // as the number of inputs, keep their defaults.
    juce::PluginDescription sample()
    {
        juce::PluginDescription d;
        d.name = "Nekobi";
        d.descriptiveName = "Nekobi Bass";
        d.pluginFormatName = "Fake";
        d.category = "Synth";
        d.manufacturerName = "falkTX";
        d.version = "1.1.0";
        d.fileOrIdentifier = "/usr/lib/vst/Nekobi-vst.so";
        // All 32 bits are set, so the hexadecimal text is ffffffff, and a reader has to turn that
        // back into -1.
        d.uniqueId = -1;
        d.deprecatedUid = 1234;
        d.hasARAExtension = true;
        d.isInstrument = true;
        d.lastFileModTime = juce::Time (0x185360f6a10);
        d.numOutputChannels = 2;
        return d;
    }
}

TEST (ScannerXml, ListIsWrittenWithExactlyTheAgreedAttributes)
{
    CustomKnownPluginList list;
    list.addType (sample());
    const auto xml = list.createXml();
    ASSERT_EQ (xml->getTagName(), "KNOWNPLUGINS");
    const auto* plugin = xml->getFirstChildElement();

    juce::StringArray names;
    for (int i = 0; i < plugin->getNumAttributes(); ++i)
        names.add (plugin->getAttributeName (i));
    // Comparing the joined names catches a missing, an added and a reordered attribute alike. The
    // sample sets the deprecated id and the ARA flag, so their absence here is a real result.
    EXPECT_EQ (names.joinIntoString (","), "name,descriptiveName,format,category,manufacturer,version,file,uniqueId,"
                                           "isInstrument,fileTime,infoUpdateTime,numInputs,numOutputs,isShell");
    EXPECT_EQ (plugin->getStringAttribute ("uniqueId"), "ffffffff");
    EXPECT_EQ (plugin->getStringAttribute ("fileTime"), "185360f6a10");
    EXPECT_EQ (plugin->getStringAttribute ("infoUpdateTime"), "0");
}

TEST (ScannerXml, WorkerReplyLosesTheDeprecatedIdAndTheAraFlag)
{
    // The worker writes JUCE's own PLUGIN form (with "uid" and "hasARAExtension"); the
    // coordinator reads it with the shared reader, which ignores both.
    juce::OwnedArray<juce::PluginDescription> results;
    results.add (new juce::PluginDescription (sample()));
    const auto reply = juce::parseXML (PluginScannerSubprocess::makeReply (results));
    ASSERT_NE (reply, nullptr);
    EXPECT_EQ (reply->getTagName(), "LIST");

    const auto* child = reply->getFirstChildElement();
    // Shows that the reply does carry the old id, so the zero read back below is the reader's
    // doing and not a gap in the reply.
    EXPECT_TRUE (child->hasAttribute ("uid"));
    juce::PluginDescription back;
    ASSERT_TRUE (ZB::PluginXml::fromXml (*child, back));
    EXPECT_EQ (back.deprecatedUid, 0);
    EXPECT_FALSE (back.hasARAExtension);
    EXPECT_EQ (back.uniqueId, -1);
    EXPECT_EQ (back.name, "Nekobi");
    EXPECT_EQ (back.descriptiveName, "Nekobi Bass");
}

TEST (ScannerXml, SettingsOptionsPointAtTheSharedScannerFile)
{
    const auto options = ScannerSettings::options (true);
    EXPECT_TRUE (options.doNotSave);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    // Only the end of the path is compared, because the home folder differs between machines.
    EXPECT_TRUE (options.getDefaultFile().getFullPathName().endsWith ("/.config/Quellmark/Tindral/Plugin Scanner.settings"));
    EXPECT_FALSE (ScannerSettings::options().doNotSave);
}
