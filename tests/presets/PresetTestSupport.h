/*
 * Gives the preset tests a minimal preset kind, preset files of a chosen shape, and temporary
 * roots to hold them. A test creates TempRoots, writes files with writeRawPreset, lets the code
 * under test read them for a TestPreset, and looks at the result on disk with headerName and
 * fileNamesIn. Writing bypasses the preset classes, so wrong tags, ids and versions can be
 * produced too.
 */
#pragma once
#include "presets/PresetBase.h"
#include "presets/PresetFolders.h"
#include "presets/PresetTexts.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace juce
{
    /* These stand in the namespace of their types because the test framework finds PrintTo by
       argument-dependent lookup. */
    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s << '"'; }
    inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "[" << a.joinIntoString ("|") << "]"; }
}

namespace PresetTests
{
    using namespace ZB::Presets;

    /** A small preset kind: its body is one attribute and one child, enough to see what a load applied. */
    class TestPreset : public Base
    {
    public:
        TestPreset()
        {
            /* Inside a constructor the virtual call resolves to this class's own override, so a
               derived class could not change the extension used here. */
            setFolders (getRootFolders(), getFileExtension());
        }

        juce::String getFileExtension() const override { return "SVNPreset"; }

        void reflectBody (ZB::Reflector& reflector, bool asFile) override
        {
            reflector.reflect ("value", value);
            if (auto child = reflector.getChild ("payload"))
                child->reflect ("text", text);
            lastBodyAsFile = asFile;
        }

        int value = 0;
        juce::String text;
        bool lastBodyAsFile = false;
    };

    /** A preset file as another program or an older build might have written it. */
    inline void writeRawPreset (const juce::File& file, const juce::String& name,
                                const juce::String& version = "1.0.0", int value = 7,
                                const juce::String& rootTag = "Tree",
                                const juce::String& idA = Texts::idA, const juce::String& idB = Texts::idB)
    {
        juce::XmlElement root (rootTag);
        auto* info = root.createNewChildElement (Texts::headerChild);
        /* An empty name or version leaves the attribute out altogether instead of writing an empty
           one. */
        if (name.isNotEmpty())
            info->setAttribute (Texts::nameKey, name);
        info->setAttribute (Texts::categoryKey, "Bass");
        info->setAttribute (Texts::idBKey, idB);
        if (version.isNotEmpty())
            info->setAttribute (Texts::versionKey, version);
        info->setAttribute (Texts::idAKey, idA);
        info->setAttribute (Texts::readOnlyKey, "0");
        root.setAttribute ("value", value);
        file.getParentDirectory().createDirectory();
        /* A failed assertion leaves only this helper; the calling test runs on. */
        ASSERT_TRUE (root.writeTo (file));
    }

    inline juce::String headerName (const juce::File& file)
    {
        auto xml = juce::XmlDocument::parse (file);
        if (xml == nullptr)
            return "<no xml>";
        auto* info = xml->getChildByName (Texts::headerChild);
        return info == nullptr ? "<no info>" : info->getStringAttribute (Texts::nameKey);
    }

    /** Temporary factory and user roots for one test. */
    struct TempRoots
    {
        /* Members are built in this order: both roots derive from base, and the scoped roots need
           both. */
        juce::File base = TestHelpers::makeTempFolder ("roots");
        juce::File factoryRoot = base.getChildFile ("factory");
        juce::File userRoot = base.getChildFile ("user");
        ZB::ScopedPresetRoots roots { factoryRoot, userRoot };
    };

    inline juce::StringArray fileNamesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        /* Folder listings have no fixed order. This sort heeds case and puts Song(1).SVNPreset
           before Song.SVNPreset. */
        names.sort (false);
        return names;
    }
}
