#pragma once
#include "scanner/Log/ScannerLog.h"
#include "scanner/UI/LatoLNF.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace PluginScanner
{
    class MainHostWindow;
    class PluginScannerSubprocess;

    /** The scanner program: a scan worker ("--tindralscanner:<pipe>"), the list window, or the
        list window with an immediate scan ("STARTSCAN"), chosen from the command line. */
    class PluginHostApp final : public juce::JUCEApplication
    {
    public:
        PluginHostApp();
        ~PluginHostApp() override;

        const juce::String getApplicationName() override { return "Tindral - Plugin Scanner"; }
        const juce::String getApplicationVersion() override { return "0.0.1"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String& commandLine) override;
        void shutdown() override;
        void systemRequestedQuit() override;
        void suspended() override;

        /** The start-scan flag: the command line is exactly "STARTSCAN". */
        static bool isStartScanCommandLine (const juce::String& commandLine) { return commandLine == "STARTSCAN"; }

        /** The title of the alert that says the settings file is left unread. */
        static constexpr const char* settingsNotReadTitle = "Settings not read";

        juce::ApplicationCommandManager commandManager;
        /** The scanner's settings file (list-window roles only). */
        std::unique_ptr<juce::PropertiesFile> settings;

    private:
        InstanceTracer tracer { "Standalone" };
        std::unique_ptr<LatoLNF> lookAndFeel; // list-window roles only: a worker draws nothing
        std::unique_ptr<MainHostWindow> mainWindow;
        std::unique_ptr<PluginScannerSubprocess> worker;
    };
}
