#pragma once
#include "base/Version.h"
#include "base/serializing/Reflector.h"
#include <optional>
#include <vector>

namespace ZB::Presets
{
    /** The six header fields that every preset file and preset object carries. */
    struct Header
    {
        bool readOnly = false;
        juce::String idA, idB, name, category { "User" };
        Version version;

        /** The "Info" attributes. Saving first stamps the current version and the program's
            identification strings; loading leaves a field whose attribute is absent. */
        void reflect (Reflector& reflector);

        void copyHeaderFrom (const Header& other);

        /** Name and both identification strings present. */
        bool isComplete() const;

        /** Writes the program's own identification strings and current format version. */
        void stamp();

        bool operator== (const Header&) const = default;
    };

    /** One preset file as a scanned tree and the browsers see it: its header, path and menu id. */
    struct Description : Header
    {
        juce::String file;
        int id = 0;
        /** The file's last modification as its reader found it (milliseconds since 1970, to
            the second), so that a listing sorts by it without looking again; -1 when the
            reader did not say. */
        juce::int64 fileTime = -1;

        /** Stamped with the program's identification strings and current version. */
        Description();

        /** A record with the header defaults only (no stamps), as read back from a file. */
        static Description bare();

        /** The header of a preset file. Nothing when the file is missing, unreadable, not XML,
            has no "Info" header or one older than the minimum format version. */
        static std::optional<Description> fromFile (const juce::File& file);
        static std::optional<Description> fromFile (const juce::String& path);

        /** The same for the file's parsed document element. */
        static std::optional<Description> fromXml (const juce::XmlElement& xml, const juce::File& file);

    private:
        struct BareTag {};
        explicit Description (BareTag) {}
    };

    /** A root folder of a preset kind: its label and its full path. */
    struct StringPair
    {
        juce::String label;
        juce::String folder;
    };

    using RootFolders = std::vector<StringPair>;

    /** The folder under this label (exact match); an absent label is appended with an empty folder. */
    juce::String findOrAddRootFolder (RootFolders& folders, const juce::String& label);

    Version getCurrentFormatVersion();
    Version getBaseMinimumVersion();
}
