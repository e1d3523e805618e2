#include "StandaloneFilterApp.h"
#include "StandaloneSettingsFile.h"
#include "editor/shell/InstrumentEditor.h"
#include "platform/QuitSignals.h"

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

        // The system's quit request arrives as SIGTERM (or SIGINT) on Linux.
        ZB::installQuitSignalHandler ([]
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        settings = StandaloneSettingsFile::open (StandaloneSettingsFile::options().getDefaultFile());
        mainWindow.reset (createWindow());
        mainWindow->setVisible (true);
    }

    void StandaloneFilterApp::shutdown()
    {
        // The signals keep their handler until the settings are written: a second Ctrl-C
        // while the program ends is then one more quit request, not the end of the process.
        mainWindow = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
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
