#pragma once
#include "scanner/Structures/CustomKnownPluginList.h"
#include <juce_audio_utils/juce_audio_utils.h>

namespace PluginScanner
{
    class CustomPluginListComponent;

    /** The scanner's main window: owns the known-plug-in list, the formats and the list window,
        saves the list into the settings file after every change, exports the logs, quits in order. */
    class MainHostWindow final : public juce::DocumentWindow,
                                 public juce::MenuBarModel,
                                 public juce::ApplicationCommandTarget,
                                 public juce::ChangeListener,
                                 public juce::FileDragAndDropTarget
    {
    public:
        enum CommandIDs { exportLogFilesCommand = 0x30700 };

        /** settings and commands: the application's (may be null in tests). */
        MainHostWindow (bool startScanAtOnce, juce::PropertiesFile* settings, juce::ApplicationCommandManager* commands);
        ~MainHostWindow() override;

        void closeButtonPressed() override;
        void tryToQuitApplication();

        juce::StringArray getMenuBarNames() override;
        juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
        void menuItemSelected (int, int) override {}

        juce::ApplicationCommandTarget* getNextCommandTarget() override;
        void getAllCommands (juce::Array<juce::CommandID>& commands) override;
        void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
        bool perform (const InvocationInfo& info) override;

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
        void fileDragEnter (const juce::StringArray&, int, int) override {}
        void fileDragMove (const juce::StringArray&, int, int) override {}
        void fileDragExit (const juce::StringArray&) override {}
        void filesDropped (const juce::StringArray& files, int, int) override;

        /** Packs the data folder into "Tindral log report.zip" on a thread of its own, while a
            progress window shows; the outcome is shown to the user when it is done. */
        void exportLogFiles();

        struct ExportResult
        {
            bool ok = false;
            /** Ended early, when the window went (nothing was written). */
            bool stopped = false;
            juce::File target;
            juce::String error;
            /** Files of the folder that could not be read whole, and entries that are no regular
                file (a pipe, a socket): left out of the zip. */
            juce::StringArray leftOut;
            /** Files larger than largestPackedFile, or that the zip had no room for: left out. */
            juce::StringArray tooLarge;
        };

        /** The largest file the report takes. The report goes to support by mail; the files of
            the data folder (logs, settings, the blacklist) are far smaller, and a file of
            gigabytes there would make a report nobody can send. */
        static constexpr juce::int64 largestPackedFile = 64 * 1024 * 1024;

        /** Writes the zip of the files below `source` that are its own (none reached through a
            link that leads out of it) into `folder`, each under its path below `source`, one
            file at a time, each opened through the folder the walk found it in; replaces an
            older zip only with one that read back whole. goOn is told the share done (0 to 1)
            before each file and between pieces of one; false stops the export. */
        static ExportResult writeLogReport (const juce::File& source, const juce::File& folder,
                                            const std::function<bool (double)>& goOn = nullptr);

        /** The alert that tells the outcome: its icon, title and message. */
        struct ExportMessage { juce::MessageBoxIconType icon; juce::String title, text; };
        static ExportMessage describeExport (const ExportResult& result, const juce::File& folder);

        /** The desktop when it exists, else the home folder. */
        static juce::File getExportFolder();

        CustomKnownPluginList& getList() noexcept { return knownPluginList; }
        juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
        CustomPluginListComponent* getListComponent();

        static constexpr const char* supportEmailAddress = "support@quellmark.example";

        class PluginListWindow;

    private:
        class ExportJob;
        std::unique_ptr<ExportJob> exportJob;
        void exportFinished (const ExportResult& result);

        juce::AudioDeviceManager deviceManager;
        juce::AudioPluginFormatManager formatManager;
        CustomKnownPluginList knownPluginList;
        std::unique_ptr<PluginListWindow> pluginListWindow;
        juce::PropertiesFile* settings;
        juce::ApplicationCommandManager* commandManager;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainHostWindow)
    };

    /** The borderless window inside the main window that holds the list component. */
    class MainHostWindow::PluginListWindow final : public juce::DocumentWindow
    {
    public:
        PluginListWindow (MainHostWindow& owner, juce::AudioPluginFormatManager& formatManager,
                          juce::PropertiesFile* settings, bool startScanAtOnce);
        ~PluginListWindow() override;

        void closeButtonPressed() override;

    private:
        MainHostWindow& owner;
    };

    /** Retries a refused quit once, 500 ms later, after the modal boxes were closed. Owns itself. */
    class AsyncQuitRetrier final : private juce::Timer
    {
    public:
        AsyncQuitRetrier() { startTimer (500); }

    private:
        void timerCallback() override;
    };
}
