#pragma once
#include "BlacklistFileText.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>
#include <unordered_set>

namespace PluginScanner
{
    /** The scanner program's known-plug-in list: the instruments found, the blacklist of files
        that failed, the blacklist file "BlackListedPlugins.txt" (the scan's dead-man's pedal)
        and the default blacklist of names never tested. Every change sends a change message.
        (The instrument has its own, smaller reader of the same XML; both use platform/PluginXml.h.) */
    class CustomKnownPluginList : public juce::ChangeBroadcaster
    {
    public:
        /** Tests one file somewhere else (in a worker process); the list never loads plug-ins itself. */
        class CustomScanner
        {
        public:
            virtual ~CustomScanner() = default;

            /** Appends what the file holds; false when the test failed (the file is then blacklisted). */
            virtual bool findPluginTypesFor (juce::AudioPluginFormat& format,
                                             juce::OwnedArray<juce::PluginDescription>& result,
                                             const juce::String& fileOrIdentifier) = 0;

            virtual void scanFinished() {}

            /** True when the calling thread runs a thread-pool job that was asked to exit. */
            static bool shouldExit();
        };

        CustomKnownPluginList();
        ~CustomKnownPluginList() override;

        void setCustomScanner (std::unique_ptr<CustomScanner> newScanner);

        //==============================================================================
        int getNumTypes() const;
        juce::Array<juce::PluginDescription> getTypes() const;
        juce::PluginDescription getType (int index) const;
        std::unique_ptr<juce::PluginDescription> getTypeForFile (const juce::String& fileOrIdentifier) const;
        juce::Array<juce::PluginDescription> getTypesForFormat (juce::AudioPluginFormat& format) const;
        bool isListingUpToDate (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format) const;
        juce::StringArray getBlacklistedFiles() const;
        /** One entry of the blacklist and its length, without copying it (it may be long). */
        int getNumBlacklistedFiles() const;
        juce::String getBlacklistedFile (int index) const;
        bool isBlacklisted (const juce::String& fileOrIdentifier) const;

        /** Guards the types; readers that index rows take it around count and copy. */
        const juce::CriticalSection& getTypesLock() const noexcept { return typesArrayLock; }

        //==============================================================================
        bool addType (const juce::PluginDescription& type);
        void removeType (const juce::PluginDescription& type);
        /** Drops every entry that the given format listed from this file. */
        void removeTypesOfFile (const juce::String& fileOrIdentifier, const juce::String& formatName);
        void clear();
        void sort (juce::KnownPluginList::SortMethod method, bool forwards);

        void addToBlacklist (const juce::String& fileOrIdentifier);
        void removeFromBlacklist (const juce::String& fileOrIdentifier);
        void clearBlacklistedFiles();

        //==============================================================================
        juce::File getBlacklistFile() const { return blacklistFile; }
        void applyBlacklistFile();
        /** The files the file's lines name, each line taken on its own (see BlacklistFileText:
            a line that is not UTF-8, or holds a zero byte, names none); of a file larger than
            SafeXml::maxTextFileBytes, those of the first lines that fit within it. */
        juce::StringArray readBlacklistFile();
        /** Writes the lines joined by line feeds, as UTF-8: the newest (last) ones that fit
            within SafeXml::maxTextFileBytes, so the file is always read back whole. A link is
            written through (it stays, what it leads to gets the lines); what is no regular
            file is left as it is. False when nothing was written (see takeUnwrittenBlacklistNotice). */
        bool writeBlacklistFile (const juce::StringArray& lines);

        /** Read-modify-write steps of the blacklist file, each under the file's lock, so the scan
            thread and the message thread never lose each other's lines; the lines that name no
            file are written back as they were. A file larger than the limit is kept beside the
            new one (see ZB::keepRefusedFile) before it is replaced. */
        bool blacklistFileContains (const juce::String& line);
        void addToBlacklistFile (const juce::String& line);
        void removeFromBlacklistFile (const juce::String& line);
        /** "Reset Plugin Blacklist": removes the file; of a link, empties what it leads to and
            keeps the link. What is no regular file is left as it is. */
        void deleteBlacklistFile();

        /** What the user is to be told, once, the first time the blacklist file could not be
            read whole (a change message announces it); empty before and after that. */
        juce::String takeBlacklistFileNotice();

        /** What the user is to be told when the blacklist file could not be written (or
            removed) since this was last asked (a change message announces each failure);
            empty when every write worked. */
        juce::String takeUnwrittenBlacklistNotice();

        /** False when the plug-in's file name (not its folders) contains a default-blacklist row. */
        bool isNotDefaultBlacklisted (const juce::String& fileOrIdentifier) const;
        const juce::StringArray& getDefaultBlacklist() const noexcept { return defaultBlacklist; }

        //==============================================================================
        bool scanAndAddFile (const juce::String& fileOrIdentifier, bool dontRescanIfAlreadyInList,
                             juce::OwnedArray<juce::PluginDescription>& typesFound,
                             juce::AudioPluginFormat& format, bool applyScanFilters);

        void scanAndAddDragAndDroppedFiles (juce::AudioPluginFormatManager& formatManager,
                                            const juce::StringArray& filesOrIdentifiers,
                                            juce::OwnedArray<juce::PluginDescription>& typesFound);

        void scanFinished();

        //==============================================================================
        std::unique_ptr<juce::XmlElement> createXml() const;
        void recreateFromXml (const juce::XmlElement& xml);

        /** "Synth", "Instrument|Synth" or "Instrument": the only categories the list keeps. */
        static bool isInstrumentCategory (const juce::String& category);

    private:
        juce::Array<juce::PluginDescription> types;
        juce::StringArray blacklist;
        std::unordered_set<juce::String> blacklistSet; // the same texts, to look them up at once
        std::unique_ptr<CustomScanner> scanner;
        juce::CriticalSection scanLock, typesArrayLock;
        juce::CriticalSection blacklistLock;
        juce::CriticalSection blacklistFileLock;
        juce::File blacklistFile;
        juce::StringArray defaultBlacklist;

        juce::String blacklistFileNotice;   // under blacklistFileLock
        bool toldAboutBlacklistFile = false; // under blacklistFileLock
        juce::String unwrittenNotice;       // under blacklistFileLock

        struct BlacklistLines
        {
            std::vector<BlacklistFileText::Line> lines;
            bool whole = true;
        };

        /** The blacklist file's non-blank lines as they stand (see readBlacklistFile); nothing
            when a file is there that cannot be read. */
        std::optional<BlacklistLines> readBlacklistLines();

        bool writeBlacklistLines (const std::vector<BlacklistFileText::Line>& lines);

        /** Keeps the notice for takeUnwrittenBlacklistNotice. */
        void tellBlacklistFileNotWritten();

        /** Keeps the notice for takeBlacklistFileNotice, the first time only. */
        void tellAboutBlacklistFile (const juce::String& notice);

        /** Reads the blacklist file, lets `edit` change its lines and writes it back, under
            the file's lock; a file that cannot be read is left as it is. */
        void editBlacklistFile (const std::function<void (std::vector<BlacklistFileText::Line>&)>& edit);

        JUCE_DECLARE_NON_COPYABLE (CustomKnownPluginList)
    };
}
