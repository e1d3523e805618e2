#pragma once
#include "scanner/Structures/CustomKnownPluginList.h"

namespace PluginScanner
{
    /** One scan over the plug-in files below a set of folders: tests them one at a time through
        the list (which sends each to a worker process), newest candidates last found first, with
        the list's blacklist file as dead-man's pedal: a file is written there before its test and
        leaves it only when the test reported plug-ins (or the scan was cancelled during it). */
    class CustomPluginDirectoryScanner
    {
    public:
        CustomPluginDirectoryScanner (CustomKnownPluginList& list,
                                      juce::AudioPluginFormat& format,
                                      juce::FileSearchPath directoriesToSearch,
                                      bool allowAsync,
                                      juce::AudioPluginFormatManager* formatManager = nullptr);
        ~CustomPluginDirectoryScanner();

        /** Tests the next file; false once no file is left after this one. */
        bool scanNextFile (juce::String& nameOfPluginBeingScanned, bool applyScanFilters);

        /** A lock to hold while the name holder is written, for a reader on another thread. */
        void setNameLock (const juce::CriticalSection* lock) { nameLock = lock; }

        float getProgress() const { return progress.load(); }
        juce::StringArray getFailedFiles() const;

        /** The candidates in the order they are stored (taken from the last to the first). */
        juce::StringArray getFilesOrIdentifiersToScan() const { return filesOrIdentifiersToScan; }

    private:
        CustomKnownPluginList& list;
        juce::AudioPluginFormat& format;
        juce::StringArray filesOrIdentifiersToScan;
        juce::StringArray failedFiles;
        std::atomic<int> nextIndex { 0 };
        std::atomic<float> progress { 0.0f };
        bool allowAsync;
        juce::AudioPluginFormatManager* formatManager;
        juce::CriticalSection failedFilesLock;
        const juce::CriticalSection* nameLock = nullptr;

        void setFilesOrIdentifiersToScan (const juce::StringArray& filesOrIdentifiers);
        void testWithFormat (juce::AudioPluginFormat& f, const juce::String& file, juce::String& name,
                             juce::OwnedArray<juce::PluginDescription>& typesFound, bool applyScanFilters);
        bool shouldSkipPlugin (const juce::String& name, const juce::String& file) const;
        void updateProgress();

        JUCE_DECLARE_NON_COPYABLE (CustomPluginDirectoryScanner)
    };
}
