#include "PresetFiles.h"
#include "PresetTexts.h"
#include "platform/SafeXml.h"
#include <cstdio>

namespace ZB::Presets
{
    juce::String presetStem (const juce::File& file)
    {
        const auto name = file.getFileName();
        const auto dot = name.lastIndexOfChar ('.');
        return dot > 0 ? name.substring (0, dot) : name;
    }

    juce::String legalPresetFileName (const juce::String& name, const juce::String& fallback)
    {
        juce::String result;
        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            result << ((c == '/' || c == '\\' || c < 32 || c == 127) ? juce::juce_wchar ('_') : c);
        }

        // Room for "(n)" and the extension within the usual 255-byte limit.
        constexpr size_t maxBytes = 200;
        while (result.getNumBytesAsUTF8() > maxBytes)
            result = result.dropLastCharacters (1);

        if (result.isEmpty() || result.containsOnly ("."))
            return fallback;
        return result;
    }

    juce::File presetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        return folder.getChildFile (name + "." + extension);
    }

    juce::File presetTargetFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        const auto dot = name.lastIndexOfChar ('.');
        if (dot > 0 && ! name.substring (0, dot).containsOnly ("."))
            return folder.getChildFile (name).withFileExtension (extension);
        return presetFileIn (folder, name, extension);
    }

    bool writePresetXml (const juce::XmlElement& xml, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;
        return xml.writeTo (file, juce::XmlElement::TextFormat());
    }
}

bool siblingPresetFileExists (const juce::File& file, const juce::String& name, const juce::String& extension)
{
    return ZB::Presets::presetFileIn (file.getParentDirectory(), name, extension).exists();
}

bool renamePresetFile (const juce::File& file, const juce::String& name, const juce::String& extension)
{
    const auto target = ZB::Presets::presetFileIn (file.getParentDirectory(), name, extension);
    if (target == file)
        return true;
    if (target.exists() || ! file.existsAsFile())
        return false;
    return std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

void renamePresetInFile (const juce::File& file)
{
    auto xml = ZB::SafeXml::parseFile (file);
    if (xml == nullptr || xml->getTagName() != ZB::Presets::Texts::rootType)
        return;

    auto* info = xml->getChildByName (ZB::Presets::Texts::headerChild);
    if (info == nullptr)
        return;

    info->setAttribute (ZB::Presets::Texts::nameKey, ZB::Presets::presetStem (file));
    ZB::Presets::writePresetXml (*xml, file);
}
