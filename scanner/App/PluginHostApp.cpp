#include "PluginHostApp.h"
#include "platform/PluginXml.h"
#include "platform/SettingsFiles.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Scanning/CustomPluginScanner.h"
#include "scanner/Scanning/PluginScannerSubprocess.h"
#include "scanner/UI/MainHostWindow.h"

namespace PluginScanner
{
    PluginHostApp::PluginHostApp() = default;

    PluginHostApp::~PluginHostApp()
    {
        worker.reset();
        mainWindow.reset();
    }

    void PluginHostApp::initialise (const juce::String& commandLine)
    {
        auto subprocess = std::make_unique<PluginScannerSubprocess>();
        if (subprocess->initialiseFromCommandLine (commandLine, workerProcessId))
        {
            worker = std::move (subprocess);
            worker->watchCoordinator();
            logLine ("SCANNER STARTED....", this);
            return;
        }

        logLine ("APP STARTED....", this);
        // Made here rather than first: loading the typeface costs a worker start hundreds of ms.
        lookAndFeel = std::make_unique<LatoLNF>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        // The framework's settings reader parses the file as it opens it. A file the input
        // guard refuses is moved aside, kept for the user, and the scanner starts from empty
        // settings, as the framework does with a file it cannot read. One that cannot be moved
        // is never read: the settings are then held in memory only.
        const auto settingsFile = ScannerSettings::options().getDefaultFile();
        juce::File refusedCopy;
        const auto toRead = ScannerSettings::fileToRead (&refusedCopy);
        if (refusedCopy != juce::File())
            logLine ("PluginHostApp::initialise() refused settings file moved to " + refusedCopy.getFullPathName(), this);
        settings = std::make_unique<juce::PropertiesFile> (toRead, ScannerSettings::options());

        const bool startScan = isStartScanCommandLine (commandLine);
        mainWindow = std::make_unique<MainHostWindow> (startScan, settings.get(), &commandManager);

        if (toRead == juce::File())
        {
            logLine ("PluginHostApp::initialise() refused settings file left in place: " + settingsFile.getFullPathName(), this);
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, settingsNotReadTitle,
                                                    "The settings file " + settingsFile.getFullPathName()
                                                        + " could not be read and cannot be moved aside (is its folder read-only?). "
                                                          "The scanner runs with default settings, keeps nothing of this run "
                                                          "and leaves that file as it is.");
        }

        commandManager.registerAllCommandsForTarget (this);
        commandManager.registerAllCommandsForTarget (mainWindow.get());
        mainWindow->menuItemsChanged();
    }

    void PluginHostApp::shutdown()
    {
        mainWindow.reset();
        settings.reset(); // writes what changed
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    void PluginHostApp::systemRequestedQuit()
    {
        logLine ("PluginHostApp::systemRequestedQuit()", this);
        if (mainWindow != nullptr)
            mainWindow->tryToQuitApplication();
        else
            quit();
    }

    void PluginHostApp::suspended()
    {
        logLine ("PluginHostApp::suspended()", this);
    }
}
