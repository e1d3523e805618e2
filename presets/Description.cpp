/*
 * Reads a Description from the header element of an XML document and writes header fields back
 * through the same reflect method. Both fromFile forms lead to fromXml, and each step answers
 * nullopt when it cannot go on: no usable path, no file, XML the guard refuses, no header child or
 * too old a version. Saving stamps the current version and ids first, while loading takes them
 * from the document.
 */
#include "Description.h"
#include "PresetTexts.h"
#include "platform/SafeXml.h"

namespace ZB::Presets
{
    namespace
    {
        /** The header's keys as texts, made once: a listing reflects thousands of headers. */
        struct HeaderKeys
        {
            juce::String name { Texts::nameKey }, category { Texts::categoryKey }, idB { Texts::idBKey },
                         version { Texts::versionKey }, idA { Texts::idAKey }, readOnly { Texts::readOnlyKey };
        };

        const HeaderKeys& headerKeys()
        {
            static const HeaderKeys keys;
            return keys;
        }
    }

    void Header::reflect (Reflector& reflector)
    {
        if (reflector.isSaving())
            stamp();

        const auto& keys = headerKeys();
        reflector.reflect (keys.name, name);
        reflector.reflect (keys.category, category);
        reflector.reflect (keys.idB, idB);

        // The version travels as text, so it cannot share the plain reflect call. A header without
        // the property leaves the version as it was before loading.
        if (reflector.isSaving())
            reflector.setProperty (keys.version, version.toString());
        else if (auto v = reflector.getProperty (keys.version); ! v.isVoid() && ! v.isUndefined())
            version = Version (v.toString());

        reflector.reflect (keys.idA, idA);
        reflector.reflect (keys.readOnly, readOnly);
    }

    // A field added to reflect has to be added here too, or copies lose it.
    void Header::copyHeaderFrom (const Header& other)
    {
        idA = other.idA;
        idB = other.idB;
        version = other.version;
        category = other.category;
        name = other.name;
        readOnly = other.readOnly;
    }

    // Version, category and the read-only flag do not count.
    bool Header::isComplete() const
    {
        return name.isNotEmpty() && idA.isNotEmpty() && idB.isNotEmpty();
    }

    void Header::stamp()
    {
        version = getCurrentFormatVersion();
        idB = Texts::idB;
        idA = Texts::idA;
    }

    Description::Description()
    {
        stamp();
    }

    Description Description::bare()
    {
        return Description (BareTag {});
    }

    std::optional<Description> Description::fromFile (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
            return std::nullopt;

        auto xml = ZB::SafeXml::parseFile (file);
        if (xml == nullptr)
            return std::nullopt;
        return fromXml (*xml, file);
    }

    std::optional<Description> Description::fromXml (const juce::XmlElement& xml, const juce::File& file)
    {
        auto* info = xml.getChildByName (Texts::headerChild);
        if (info == nullptr)
            return std::nullopt;

        auto description = bare();
        Serializing::TreeLoader loader (juce::ValueTree::fromXml (*info));
        description.reflect (loader);
        // Only versions below the minimum are refused; the minimum itself passes.
        if (description.version < getBaseMinimumVersion())
            return std::nullopt;

        // Set after reflect, so the place the document was read from has the last word. Without a
        // file the path is empty.
        description.file = file.getFullPathName();
        description.id = 0;
        return description;
    }

    std::optional<Description> Description::fromFile (const juce::String& path)
    {
        // juce::File expects an absolute path and would resolve a relative one against the working
        // directory.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return std::nullopt;
        return fromFile (juce::File (path));
    }

    juce::String findOrAddRootFolder (RootFolders& folders, const juce::String& label)
    {
        // The first entry with the label wins. An unknown label is appended with an empty folder,
        // so an empty answer means either a new entry or a known one whose folder is not set;
        // asking twice adds only one entry.
        for (auto& pair : folders)
            if (pair.label == label)
                return pair.folder;

        folders.push_back ({ label, {} });
        return {};
    }

    Version getCurrentFormatVersion() { return Version (Texts::formatVersion); }
    Version getBaseMinimumVersion() { return Version (Texts::minimumVersion); }
}
