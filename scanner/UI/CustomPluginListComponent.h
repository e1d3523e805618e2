#pragma once
#include "ScanButtons.h"
#include "scanner/Structures/CustomKnownPluginList.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <set>

namespace PluginScanner
{
    class CustomPluginDirectoryScanner;

    /** The list window's content: the table of known plug-ins followed by the blacklisted files,
        the options menu, the two scan buttons, file drops, and the scans with their report. */
    class CustomPluginListComponent final : public juce::Component,
                                            public juce::FileDragAndDropTarget,
                                            private juce::ChangeListener,
                                            private juce::AsyncUpdater
    {
    public:
        CustomPluginListComponent (juce::AudioPluginFormatManager& formatManager,
                                   CustomKnownPluginList& list,
                                   juce::PropertiesFile* propertiesToUse,
                                   bool startScanAtOnce);
        ~CustomPluginListComponent() override;

        /** The title of the alert that tells, once, that the blacklist file could not be read whole. */
        static constexpr const char* blacklistFileNoticeTitle = "Blacklist file not read whole";

        /** The title of the alert that tells, outside a scan, that the blacklist file could not
            be written (a scan's end tells it in its report). */
        static constexpr const char* blacklistFileNotWrittenTitle = "Blacklist file not written";

        /** The free width between two neighbouring buttons of the strip below the table. */
        static constexpr int buttonGap = 6;

        //==============================================================================
        void updateList();
        void removeSelectedPlugins();
        void removePluginItem (int row);
        void removeMissingPlugins();
        static bool canShowFolderForPlugin (CustomKnownPluginList& list, int row);
        static void showFolderForPlugin (CustomKnownPluginList& list, int row);
        static void resetPluginBlacklist (CustomKnownPluginList& list);

        juce::PopupMenu createOptionsMenu();
        juce::PopupMenu createMenuForRow (int row);
        void scanForCustomPlugin();

        /** Starts a scan with the first scannable format (after the buttons emptied the blacklist). */
        void scanFor();
        void scanFor (juce::AudioPluginFormat& format, juce::AudioPluginFormatManager* manager);

        /** The report at the end of a scan. */
        void scanFinished (const juce::StringArray& failedFiles, const juce::StringArray& newBlacklistedFiles,
                           const juce::StringArray& foundInstrumentNames);

        /** The report's text: the non-empty sections, file entries shown by their file names. */
        static juce::String makeReportText (const juce::StringArray& failedFiles, const juce::StringArray& newBlacklistedFiles,
                                            const juce::StringArray& foundInstrumentNames);

        bool isScanRunning() const noexcept { return currentScanner != nullptr; }

        /** The message of the last report box (empty before the first scan ended). */
        juce::String getLastReport() const { return lastReport; }

        juce::TableListBox& getTable() noexcept { return table; }
        juce::TextButton& getOptionsButton() noexcept { return optionsButton; }
        juce::Component& getScanButton() noexcept { return scanButton; }
        juce::Component& getCustomScanButton() noexcept { return customScanButton; }

        //==============================================================================
        void resized() override;
        bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
        void filesDropped (const juce::StringArray& files, int x, int y) override;

        class Scanner;
        class TableModel;

    private:
        friend class Scanner;

        ScanButton scanButton { "Scan", juce::Colour (0xff000000) };
        ScanButton customScanButton { "Add Custom Plugin Locations", juce::Colour (0xffffffff) };
        bool showPathChooser = false;
        juce::AudioPluginFormatManager* formatManager;
        CustomKnownPluginList& list;
        juce::TableListBox table;
        juce::TextButton optionsButton { "Options..." };
        juce::PropertiesFile* propertiesToUse;
        bool allowAsync = true;
        int numThreads = 1;
        std::unique_ptr<TableModel> tableModel;
        std::unique_ptr<Scanner> currentScanner;
        juce::String lastReport;

        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void handleAsyncUpdate() override;
        void showScanButtons();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPluginListComponent)
    };

    /** One scan: folder chooser, unsafe-folder warning, progress window, the "pluginscan" job. */
    class CustomPluginListComponent::Scanner final : private juce::Timer
    {
    public:
        Scanner (CustomPluginListComponent& owner, juce::AudioPluginFormat& format,
                 juce::PropertiesFile* properties, juce::AudioPluginFormatManager* formatManager);
        ~Scanner() override;

        static void addLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format, juce::FileSearchPath& path);
        static void setLastSearchPath (juce::PropertiesFile& properties, juce::AudioPluginFormat& format, const juce::FileSearchPath& path);
        static bool isStupidPath (const juce::File& f);

        juce::AlertWindow& getPathChooserWindow() noexcept { return pathChooserWindow; }
        juce::AlertWindow& getProgressWindow() noexcept { return progressWindow; }
        juce::FileSearchPathListComponent& getPathList() noexcept { return pathList; }

    private:
        class ScanJob;

        CustomPluginListComponent& owner;
        juce::AudioPluginFormat& formatToScan;
        juce::PropertiesFile* propertiesToUse;
        std::unique_ptr<CustomPluginDirectoryScanner> directoryScanner;
        juce::AlertWindow pathChooserWindow, progressWindow;
        juce::FileSearchPathListComponent pathList;
        juce::String pluginBeingScanned;
        juce::CriticalSection nameLock;
        double progress = 0.0;
        std::atomic<bool> finished { false };
        std::unique_ptr<juce::ThreadPool> pool;
        std::set<juce::String> initiallyBlacklistedFiles;
        juce::AudioPluginFormatManager* formatManager;

        static void startScanCallback (int result, juce::AlertWindow* window, Scanner* scanner);
        static void warnAboutStupidPathsCallback (int result, Scanner* scanner);
        void warnUserAboutStupidPaths();
        void startScan();
        void finishedScan();
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (Scanner)
    };
}
