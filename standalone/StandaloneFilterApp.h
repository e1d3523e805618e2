#pragma once
#include "StandaloneFilterWindow.h"
#include "base/ui/DocumentWindowLnF.h"

namespace QM
{
    /** The standalone program: its settings file, the window look, the virtual MIDI
        port and the main window. */
    class StandaloneFilterApp : public juce::JUCEApplication
    {
    public:
        StandaloneFilterApp();
        ~StandaloneFilterApp() override;

        const juce::String getApplicationName() override { return "Tindral"; }
        const juce::String getApplicationVersion() override { return "1.0.0"; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void initialise (const juce::String& commandLine) override;
        void shutdown() override;
        void systemRequestedQuit() override;

        virtual StandaloneFilterWindow* createWindow();

        /** The settings file of the program (~/.config/Quellmark/Tindral/Tindral.settings). */
        static juce::PropertiesFile::Options makeSettingsOptions();

        juce::ApplicationProperties appProperties;
        DocumentWindowLnF lookAndFeel;
        VirtualMidiOutput virtualMidiOutput;
        std::unique_ptr<StandaloneFilterWindow> mainWindow;
    };
}
