#include "StandaloneFilterApp.h"
#include "StandaloneSettingsFile.h"
#include "editor/shell/InstrumentEditor.h"
#include "platform/AppDataFolder.h"
#include "platform/QuitSignals.h"
#include "platform/XConnectionLoss.h"

namespace QM
{
    StandaloneFilterApp::StandaloneFilterApp() = default;

    StandaloneFilterApp::~StandaloneFilterApp() = default;

    StandaloneFilterWindow* StandaloneFilterApp::createWindow()
    {
        return new StandaloneFilterWindow (getApplicationName(), &virtualMidiOutput,
                                           lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId),
                                           settings.get(), {}, &lookAndFeel, {});
    }

    void StandaloneFilterApp::initialise (const juce::String&)
    {
        // The processor's window is the instrument's own editor.
        InstrumentEditor::install();

        // The system's quit request arrives as SIGTERM (or SIGINT, or SIGHUP when the session
        // that started the program ends) on Linux.
        ZB::installQuitSignalHandler ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        // What the musician needs to know about the settings file shows in the window's notice strip.
        StandalonePluginHolder::tellsNoticesOnErrorOutput = true;
        settings = StandaloneSettingsFile::open (StandaloneSettingsFile::options().getDefaultFile());
        // The program's other files in the settings folder (the preferences, the scan question's
        // answer, the known-plug-in list written back) are written only while the settings are.
        ZB::setAppDataWriteGate ([this] { return settings != nullptr && settings->mayWriteFolder(); });
        mainWindow.reset (createWindow());
        mainWindow->setVisible (true);

        // The X server going away (the desktop session ends) ends the process from inside the
        // X library: what a normal end writes is written there first.
        ZB::XConnectionLoss::install ([this] { keepSessionNow(); });
    }

    void StandaloneFilterApp::keepSessionNow()
    {
        if (mainWindow != nullptr)
            mainWindow->keepSession();
        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void StandaloneFilterApp::shutdown()
    {
        // The signals keep their handler until the settings are written: a second Ctrl-C
        // while the program ends is then one more quit request, not the end of the process.
        mainWindow = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
        ZB::setAppDataWriteGate (nullptr);
        ZB::removeQuitSignalHandler();
    }

    void StandaloneFilterApp::systemRequestedQuit()
    {
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }
}
