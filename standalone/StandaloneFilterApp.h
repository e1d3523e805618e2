#pragma once
#include "StandaloneFilterWindow.h"
#include "StandaloneSettingsFile.h"
#include "base/ui/DocumentWindowLnF.h"

namespace QM
{
    /** The standalone program: its settings file, the window look, the virtual MIDI
        port and the main window. Every normal end (the close button, SIGTERM, SIGINT, SIGHUP,
        the system's quit request) deletes the window, which keeps the session in the settings
        file, and then writes the file; so does the loss of the X server, without deleting
        anything. While the program runs the session reaches the file at most a few seconds after
        it changed, however often it changes; a second copy of the program keeps nothing. */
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

        /** Writes the session, the window's bounds and the devices to the settings file now,
            without a call to the X server (the connection to it was lost). */
        void keepSessionNow();

        /** The program's settings file, read through the input guard when the program starts;
            written only through its own checked write. */
        std::unique_ptr<StandaloneSettingsFile::Settings> settings;
        DocumentWindowLnF lookAndFeel;
        VirtualMidiOutput virtualMidiOutput;
        std::unique_ptr<StandaloneFilterWindow> mainWindow;
    };
}
