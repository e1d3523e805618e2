#include "StandaloneFilterApp.h"
#include "editor/InstrumentEditor.h"
#include "platform/QuitSignals.h"
#include "platform/SettingsFiles.h"

namespace QM
{
    juce::PropertiesFile::Options StandaloneFilterApp::makeSettingsOptions()
    {
        auto options = ZB::makeSettingsFileOptions ("Tindral", "settings", 3000);
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        return options;
    }

    StandaloneFilterApp::StandaloneFilterApp()
    {
        appProperties.setStorageParameters (makeSettingsOptions());
    }

    StandaloneFilterApp::~StandaloneFilterApp() = default;

    StandaloneFilterWindow* StandaloneFilterApp::createWindow()
    {
        return new StandaloneFilterWindow (getApplicationName(), &virtualMidiOutput,
                                           lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId),
                                           appProperties.getUserSettings(), {}, &lookAndFeel, {});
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

        mainWindow.reset (createWindow());
        mainWindow->setVisible (true);
    }

    void StandaloneFilterApp::shutdown()
    {
        ZB::removeQuitSignalHandler();
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void StandaloneFilterApp::systemRequestedQuit()
    {
        if (mainWindow != nullptr)
            if (auto* holder = mainWindow->getPluginHolder())
                holder->savePluginState();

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
