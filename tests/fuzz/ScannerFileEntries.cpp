// The entries for the scanner's files: its settings file (read by the scanner program and
// by the instrument), the known-plug-in list inside it, and the blacklist file.
#include "FuzzEntries.h"
#include "platform/PluginXml.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFiles.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Structures/CustomKnownPluginList.h"
#include "sound/KnownPluginListReader.h"

namespace FuzzEntries
{
    namespace
    {
        struct ScannerRig
        {
            PluginScanner::CustomKnownPluginList scannerList;
            ::CustomKnownPluginList instrumentList;
            juce::int64 stamp = 0;

            /** Writes the settings file so that the instrument's reader sees a new version
                even when two inputs of one size land in one clock tick. */
            bool writeSettingsFile (const void* data, std::size_t size)
            {
                const auto file = ZB::getScannerSettingsFile();
                if (! writeInput (file, data, size))
                    return false;
                file.setLastModificationTime (juce::Time (++stamp * 1000));
                return true;
            }

            /** What the instrument does when the file changed: read the list, then use it. */
            void readAsInstrument()
            {
                instrumentList.reloadIfChanged();
                for (const auto& description : instrumentList.getTypes())
                    juce::ignoreUnused (instrumentList.getTypeForIdentifierString (::CustomKnownPluginList::createIdentifierString (description)));
            }

            /** What the scanner does with its list: read it, sort it, write it back. */
            void readAsScanner (const juce::XmlElement& xml)
            {
                scannerList.recreateFromXml (xml);
                scannerList.sort (juce::KnownPluginList::sortByManufacturer, true);
                juce::ignoreUnused (scannerList.createXml());
            }
        };

        std::unique_ptr<ScannerRig>& rigPointer()
        {
            static std::unique_ptr<ScannerRig> rig;
            return rig;
        }

        ScannerRig& rig()
        {
            auto& r = rigPointer();
            if (r == nullptr)
                r = std::make_unique<ScannerRig>();
            return *r;
        }
    }

    Reach readScannerSettings (const std::uint8_t* data, std::size_t size)
    {
        auto& r = rig();
        if (! r.writeSettingsFile (data, size))
            return Reach::refused;

        // The scanner program opens the file only when the guard lets it.
        const auto file = ZB::getScannerSettingsFile();
        auto reach = Reach::refused;
        if (ZB::SafeXml::isAcceptableSettingsFile (file, ZB::scannerSettingsLimits))
        {
            reach = Reach::parsed;
            juce::PropertiesFile settings (PluginScanner::ScannerSettings::options (true));
            if (auto device = ZB::SafeXml::parse (settings.getValue ("audioDeviceState")))
                juce::ignoreUnused (device->hasTagName ("DEVICESETUP"));
            if (auto list = PluginScanner::ScannerSettings::readPluginList (settings))
            {
                r.readAsScanner (*list);
                reach = Reach::loaded;
            }
        }

        r.readAsInstrument();
        return reach;
    }

    Reach readPluginList (const std::uint8_t* data, std::size_t size)
    {
        // The list arrives as a text (a value of the settings file), which both readers
        // take through the guard.
        auto& r = rig();
        const auto text = textOf (data, size);
        auto reach = ZB::SafeXml::isAcceptable (text, ZB::scannerSettingsLimits) ? Reach::parsed : Reach::refused;
        auto xml = ZB::SafeXml::parse (text, ZB::scannerSettingsLimits);
        if (xml != nullptr)
        {
            r.readAsScanner (*xml);
            reach = Reach::loaded;
        }

        // The same text as the scanner's settings file keeps it, for the instrument: the
        // framework's properties file writes a value that is XML as its element, any other
        // as text. (As text, every '<' becomes an entity, and the parser's cost grows with
        // the square of a value's entities.)
        juce::MemoryOutputStream settings;
        {
            juce::XmlElement root ("PROPERTIES");
            auto* value = root.createNewChildElement ("VALUE");
            value->setAttribute ("name", PluginScanner::ScannerSettings::pluginListKey);
            if (xml != nullptr)
                value->addChildElement (xml.release());
            else
                value->setAttribute ("val", text);
            root.writeTo (settings);
        }
        if (r.writeSettingsFile (settings.getData(), settings.getDataSize()))
            r.readAsInstrument();
        return reach;
    }

    Reach readBlacklist (const std::uint8_t* data, std::size_t size)
    {
        auto& list = rig().scannerList;
        const auto file = list.getBlacklistFile();
        if (! writeInput (file, data, size))
            return Reach::refused;

        // A scan reads the file at its start, checks a plug-in against it, and takes one line off.
        list.clearBlacklistedFiles();
        list.applyBlacklistFile();
        const auto lines = list.readBlacklistFile();
        if (! lines.isEmpty())
        {
            juce::ignoreUnused (list.blacklistFileContains (lines[0]), list.isNotDefaultBlacklisted (lines[0]));
            list.removeFromBlacklistFile (lines[0]);
            return Reach::loaded;
        }
        // The reader's guard refuses only a file larger than its limit.
        return size <= (std::size_t) ZB::SafeXml::maxTextFileBytes ? Reach::parsed : Reach::refused;
    }

    void writeScannerSeeds (const juce::File& root)
    {
        juce::PluginDescription description;
        description.name = "Seed Synth";
        description.descriptiveName = "A seed";
        description.pluginFormatName = "VST3";
        description.category = "Instrument|Synth";
        description.manufacturerName = "Seeds & Co";
        description.version = "1.2.3";
        description.fileOrIdentifier = "/usr/lib/vst3/Seed Synth.vst3";
        description.uniqueId = 0x1234abcd;
        description.deprecatedUid = 0x5678;
        description.isInstrument = true;
        description.numOutputChannels = 2;

        // Written as the scanner writes it (its list keeps only plug-ins whose files exist).
        auto xml = std::make_unique<juce::XmlElement> (PluginScanner::ScannerSettings::knownPluginsTag);
        xml->addChildElement (ZB::PluginXml::toXml (description).release());
        xml->createNewChildElement (PluginScanner::ScannerSettings::blacklistedTag)
            ->setAttribute (PluginScanner::ScannerSettings::blacklistedIdAttribute, "/usr/lib/vst3/Broken.vst3");

        const auto listSeed = root.getChildFile ("pluginlist/default");
        listSeed.getParentDirectory().createDirectory();
        listSeed.replaceWithText (xml->toString());

        {
            juce::PropertiesFile settings (PluginScanner::ScannerSettings::options());
            settings.setValue (PluginScanner::ScannerSettings::pluginListKey, xml.get());
            settings.setValue ("mainWindowPos", "100 100 1000 700");
            settings.saveIfNeeded();
        }
        const auto settingsSeed = root.getChildFile ("scannersettings/default");
        settingsSeed.getParentDirectory().createDirectory();
        ZB::getScannerSettingsFile().copyFileTo (settingsSeed);

        const auto blacklistSeed = root.getChildFile ("blacklist/default");
        blacklistSeed.getParentDirectory().createDirectory();
        blacklistSeed.replaceWithText ("/usr/lib/vst3/Broken.vst3\r\n/usr/lib/lxvst/old.so\r\n\r\n  \r\n");
        // As earlier versions of the scanner wrote it (UTF-16 with a byte-order mark).
        juce::MemoryOutputStream utf16;
        utf16.writeByte ((char) 0xff);
        utf16.writeByte ((char) 0xfe);
        for (auto c : juce::String ("/usr/lib/vst3/Broken.vst3\r\n/usr/lib/lxvst/old.so"))
            utf16.writeShort ((short) c);
        root.getChildFile ("blacklist/default-utf16le").replaceWithData (utf16.getData(), utf16.getDataSize());
    }

    void shutdownScanner()
    {
        rigPointer().reset();
    }
}
