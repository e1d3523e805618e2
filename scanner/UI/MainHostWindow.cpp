/*
 * Shows the known plug-in list inside a main window and ties it to the settings, the application's
 * commands and the log export. The constructor builds the nested list window around the shared
 * formats and list, restores the window state and the saved list, then listens to the list, so
 * that a later change reaches changeListenerCallback and is written back. The menu, shortcut and
 * command manager all lead to perform, which starts an export job; exportFinished reports its
 * outcome and frees it. Settings and command manager belong to the caller and may be null, so each
 * use is guarded. The destructor detaches what points at this window before the members go.
 */
#include "MainHostWindow.h"
#include "CustomPluginListComponent.h"
#include "ExportJob.h"
#include "platform/PluginXml.h"
#include "platform/SafeXml.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Log/ScannerLog.h"
#include "scanner/Scanning/CustomPluginScanner.h"
#include "scanner/Scanning/ScannerFormats.h"

namespace PluginScanner
{
    MainHostWindow::MainHostWindow (bool startScanAtOnce, juce::PropertiesFile* settingsFile, juce::ApplicationCommandManager* commands)
        : juce::DocumentWindow ("Tindral - Plugin Scanner",
                                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                juce::DocumentWindow::allButtons),
          settings (settingsFile), commandManager (commands)
    {
        logLine ("MainHostWindow::MainHostWindow()", this);
        addScannerFormats (formatManager);

        // The answer may come later through the callback, so the audio device is opened there. A
        // refusal still opens the outputs, with 0 inputs instead of 256.
        juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio, [this] (bool granted)
        {
            std::unique_ptr<juce::XmlElement> savedState;
            if (settings != nullptr)
                savedState = ZB::SafeXml::parse (settings->getValue ("audioDeviceState"));
            // Parsed XML with another root tag is dropped; with no saved state the device manager
            // falls back to a default device.
            if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
                savedState.reset();
            deviceManager.initialise (granted ? 256 : 0, 256, savedState.get(), true);
        });

        setResizable (true, true);
        setResizeLimits (500, 400, 950, 600);
        centreWithSize (1000, 700);

        auto scanner = std::make_unique<CustomPluginScanner> (settings);
        // The list takes ownership of the scanner, so no pointer to it is kept here.
        knownPluginList.setCustomScanner (std::move (scanner));

        pluginListWindow = std::make_unique<PluginListWindow> (*this, formatManager, settings, startScanAtOnce);
        // Non-owned, because the unique_ptr already owns the list window; an owning content slot
        // would delete it a second time.
        setContentNonOwned (pluginListWindow.get(), false);

        // Runs after centreWithSize so that a saved position wins; with nothing stored the string
        // is empty and the centred bounds stay.
        if (settings != nullptr)
            restoreWindowStateFromString (settings->getValue ("mainWindowPos"));
        setVisible (true);

        if (settings != nullptr)
            if (auto xml = ScannerSettings::readPluginList (*settings))
                knownPluginList.recreateFromXml (*xml);

        knownPluginList.addChangeListener (this);

        if (commandManager != nullptr)
            addKeyListener (commandManager->getKeyMappings());

        // No real-time priority on Linux: the window only shows a list, and a real-time message
        // thread would compete with the workers and the audio of other programs for nothing.

        setMenuBar (this);
        if (commandManager != nullptr)
            commandManager->setFirstCommandTarget (this);
    }

    MainHostWindow::~MainHostWindow()
    {
        logLine ("MainHostWindow::~MainHostWindow()", this);
        // The job holds a reference to this window, so it goes first, while all the members are
        // still there.
        exportJob.reset();
        // The command manager outlives this window and would otherwise keep a dangling target.
        if (commandManager != nullptr)
            commandManager->setFirstCommandTarget (nullptr);
        // Only detaches the list window, as the content is not owned; the reset below deletes it.
        clearContentComponent();
        pluginListWindow.reset();
        knownPluginList.removeChangeListener (this);

        if (settings != nullptr)
            settings->setValue ("mainWindowPos", getWindowStateAsString());

        // This window is its own menu model, and that base is destroyed before DocumentWindow, so
        // the menu bar must let go of it here.
        setMenuBar (nullptr);
    }

    CustomPluginListComponent* MainHostWindow::getListComponent()
    {
        return pluginListWindow != nullptr ? dynamic_cast<CustomPluginListComponent*> (pluginListWindow->getContentComponent()) : nullptr;
    }

    void MainHostWindow::closeButtonPressed()
    {
        tryToQuitApplication();
    }

    void MainHostWindow::tryToQuitApplication()
    {
        logLine ("MainHostWindow::tryToQuitApplication()", this);
        auto& modal = *juce::ModalComponentManager::getInstance();
        const int numModal = modal.getNumModalComponents();

        // With nothing modal the quit goes ahead at once; otherwise the boxes are dismissed first
        // and the quit is tried again from a timer.
        if (numModal == 0)
        {
            juce::JUCEApplicationBase::quit();
            return;
        }

        // Index 0 is the topmost; leave from the one that became modal first.
        juce::Array<juce::Component::SafePointer<juce::Component>> components;
        // With three modal components the loop adds indexes 2, 1, 0. They are collected before any
        // is closed, since closing shifts the indexes, and held as SafePointers because closing
        // one may delete another.
        for (int i = numModal; --i >= 0;)
            components.add (modal.getModalComponent (i));

        for (auto& c : components)
            if (c != nullptr)
                c->exitModalState (0);

        logLine ("creating AsyncQuitRetrier()", this);
        new AsyncQuitRetrier();
    }

    void AsyncQuitRetrier::timerCallback()
    {
        stopTimer();
        // No member may be touched after this; what follows uses only the static application
        // instance.
        delete this;
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }

    //==============================================================================
    juce::StringArray MainHostWindow::getMenuBarNames()
    {
        return { "File" };
    }

    juce::PopupMenu MainHostWindow::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
    {
        juce::PopupMenu menu;
        // Without a command manager the menu stays empty. The item's text and shortcut come from
        // what getCommandInfo registered.
        if (topLevelMenuIndex == 0 && commandManager != nullptr)
            menu.addCommandItem (commandManager, exportLogFilesCommand);
        return menu;
    }

    juce::ApplicationCommandTarget* MainHostWindow::getNextCommandTarget()
    {
        return findFirstTargetParentComponent();
    }

    void MainHostWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
    {
        commands.add (exportLogFilesCommand);
    }

    void MainHostWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
    {
        if (commandID == exportLogFilesCommand)
        {
            result.setInfo ("Export log files", "Compresses and exports the report files", "General", 0);
            result.addDefaultKeypress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
        }
    }

    bool MainHostWindow::perform (const InvocationInfo& info)
    {
        // Returning false lets the command manager offer the command to the next target.
        if (info.commandID != exportLogFilesCommand)
            return false;
        exportLogFiles();
        return true;
    }

    //==============================================================================
    void MainHostWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        if (source != &knownPluginList)
            return;

        menuItemsChanged();

        if (auto xml = knownPluginList.createXml(); xml != nullptr && settings != nullptr)
        {
            settings->setValue (ScannerSettings::pluginListKey, xml.get());
            // Writes the file now instead of waiting for a later save, so a crash afterwards does
            // not lose the list.
            settings->saveIfNeeded();
        }
    }

    void MainHostWindow::filesDropped (const juce::StringArray& files, int, int)
    {
        // Needed by the call but not read afterwards; additions show up through the list itself.
        juce::OwnedArray<juce::PluginDescription> typesFound;
        knownPluginList.scanAndAddDragAndDroppedFiles (formatManager, files, typesFound);
    }

    //==============================================================================
    juce::File MainHostWindow::getExportFolder()
    {
        const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        if (desktop.isDirectory())
            return desktop;
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    void MainHostWindow::exportLogFiles()
    {
        // One export at a time: a request during a running one is ignored until exportFinished
        // clears the pointer.
        if (exportJob != nullptr)
            return;
        logLine ("Exporting Tindral log report.zip", this);
        exportJob = std::make_unique<ExportJob> (*this, getScannerDataFolder(), getExportFolder());
        exportJob->launchThread();
    }

    void MainHostWindow::exportFinished (const ExportResult& result)
    {
        if (result.ok)
            logLine ("Finished exporting...", this);
        else if (result.stopped)
            logLine ("Export stopped: the program is closing", this);
        else if (result.error == "in use")
            logLine ("Export failed, file in use?", this);
        else
            logLine ("Export failed: " + result.error, this);
        // Logged whatever the outcome, since even a successful zip can lack files.
        for (const auto& file : result.leftOut)
            logLine ("Not packed, could not be read: " + file, this);
        for (const auto& file : result.tooLarge)
            logLine ("Not packed, too large: " + file, this);

        // A stopped export means the window is going, so no alert is opened.
        if (! result.stopped)
        {
            const auto message = describeExport (result, result.target.getParentDirectory());
            juce::AlertWindow::showMessageBoxAsync (message.icon, message.title, message.text);
        }
        // Comes last: it destroys the job and allows the next export. The alert above is
        // asynchronous, so this does not wait for the user.
        exportJob.reset();
    }

    //==============================================================================
    MainHostWindow::PluginListWindow::PluginListWindow (MainHostWindow& o, juce::AudioPluginFormatManager& manager,
                                                        juce::PropertiesFile* settingsFile, bool startScanAtOnce)
        : juce::DocumentWindow ({}, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), 0),
          owner (o)
    {
        logLine ("PluginListWindow::PluginListWindow()", this);
        // The window owns the list component and, through the true, takes its size from it. The
        // component works on the owner's list, so it must not outlive the owner.
        setContentOwned (new CustomPluginListComponent (manager, owner.knownPluginList, settingsFile, startScanAtOnce), true);
        setResizable (false, false);
        setTitleBarHeight (0);
        setVisible (true);
    }

    MainHostWindow::PluginListWindow::~PluginListWindow()
    {
        logLine ("PluginListWindow::~PluginListWindow()", this);
        clearContentComponent();
    }

    void MainHostWindow::PluginListWindow::closeButtonPressed()
    {
        // Deletes this very object, so nothing may follow it here.
        owner.pluginListWindow.reset();
    }
}
