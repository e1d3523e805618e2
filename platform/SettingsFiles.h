#pragma once
#include "SafeXml.h"
#include <juce_data_structures/juce_data_structures.h>

// One place that decides where the programs' settings files live, so that the
// instrument, the standalone program and the scanner all find the same files
// in ~/.config/Quellmark/Tindral (JUCE alone would use ~/Quellmark/Tindral on Linux).
namespace ZB
{
    /** Options for a settings file called "<applicationName>.<suffix>" in the app-data folder. */
    juce::PropertiesFile::Options makeSettingsFileOptions (const juce::String& applicationName,
                                                           const juce::String& filenameSuffix = "settings",
                                                           int millisecondsBeforeSaving = 3000);

    /** The file those options point at. */
    juce::File getSettingsFile (const juce::String& applicationName,
                                const juce::String& filenameSuffix = "settings");

    /** The scanner's settings file, "Plugin Scanner.settings", which holds the known-plug-in list. */
    inline const char* scannerSettingsName = "Plugin Scanner";
    juce::File getScannerSettingsFile();

    /** The scanner's blacklist file in the same folder: the files that failed its tests. */
    inline constexpr const char* scannerBlacklistFileName = "BlackListedPlugins.txt";

    /** The input guard's limits for the scanner's settings file and the known-plug-in list in
        it, which holds one element per blacklisted file. The blacklist file (at most
        SafeXml::maxTextFileBytes, one file a line, no line empty) may name far more files than
        the default limits admit elements: the element limit makes room for the most lines it
        can hold, one character each with a line break between them. Size and depth keep the
        default limits: as the framework writes it, such a list takes about 29 bytes an entry,
        58 MiB in all. */
    inline constexpr int maxBlacklistedFiles = (int) ((SafeXml::maxTextFileBytes + 1) / 2);
    inline constexpr SafeXml::Limits scannerSettingsLimits { SafeXml::defaultLimits.maxBytes,
                                                             SafeXml::defaultLimits.maxDepth,
                                                             SafeXml::defaultLimits.maxElements + maxBlacklistedFiles };

    /** What tells one version of a file from the next, 0 when it cannot be read. The
        framework gives modification times in whole seconds here, so two saves within one
        second would look like one: the stamp takes the nanoseconds, the file's inode (a save
        that replaces the file changes it) and its size. */
    juce::int64 fileChangeStamp (const juce::File& file);

    /** How many refused copies of one file are kept beside it. */
    inline constexpr int maxRefusedCopies = 5;

    /** Where the next refused copy of a file goes: "<name>.<kind>" first, then
        "<name>.<kind>.2" and so on up to maxRefusedCopies names; when all of them are
        taken, the oldest of those copies (which the new one replaces). */
    juce::File chooseRefusedCopyFile (const juce::File& file, const juce::String& kind);

    /** Moves a file the input guard refuses out of the way and keeps it for the user: beside
        it, named by chooseRefusedCopyFile with the kind "refused". Returns where it went; an
        empty file when it could not be moved (then it stays where it was). */
    juce::File keepRefusedFile (const juce::File& file);

    /** Makes a settings file safe for the framework's properties reader, which parses the
        file as it opens it: a file the input guard refuses is moved aside (beside it, named
        by chooseRefusedCopyFile with the kind "refused") and kept for the user, so the
        program starts from empty settings. False when the file was moved aside; then copy,
        when given, is where it went (an empty file when it could not be moved and was
        removed). */
    bool setAsideRefusedSettingsFile (const juce::File& file, juce::File* copy = nullptr,
                                      const SafeXml::Limits& limits = SafeXml::defaultLimits);

    /** What the framework's properties reader may open for a settings file: the file itself
        when the input guard accepts it, or when it was refused and set aside (it is then gone;
        copy tells where, as above). A refused file that can be neither moved nor removed (its
        folder is read-only) stays as it is and never reaches that reader: the answer is then
        no file (juce::File()), on which the reader holds empty settings in memory and never
        writes. */
    juce::File settingsFileToRead (const juce::File& file, juce::File* copy = nullptr,
                                   const SafeXml::Limits& limits = SafeXml::defaultLimits);

    /** An exclusive lock on a folder, taken without waiting and held while this object lives.
        The kernel lets it go when the process ends, however it ends: a crash leaves no stale
        lock. Programs this process starts do not inherit it. */
    class FolderLock
    {
    public:
        explicit FolderLock (const juce::File& folder);
        ~FolderLock();

        /** Another process holds the lock (a folder that cannot be opened is held by nobody). */
        bool isHeldElsewhere() const noexcept { return heldElsewhere; }

        /** True while this lock is on the folder that the path names now: a folder moved or
            renamed keeps its lock, and the path then names another folder, or none. */
        bool holds (const juce::File& folder) const;

        /** The open folder the lock is on (-1 when it holds none): what acts on its files
            acts on this folder, wherever it is now. */
        int getDescriptor() const noexcept { return descriptor; }

    private:
        int descriptor = -1;
        bool heldElsewhere = false;

        JUCE_DECLARE_NON_COPYABLE (FolderLock)
    };
}
