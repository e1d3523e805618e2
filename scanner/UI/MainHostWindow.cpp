#include "MainHostWindow.h"
#include "CustomPluginListComponent.h"
#include "platform/FolderWalk.h"
#include "platform/PluginXml.h"
#include "platform/RegularFiles.h"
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

        juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio, [this] (bool granted)
        {
            std::unique_ptr<juce::XmlElement> savedState;
            if (settings != nullptr)
                savedState = ZB::SafeXml::parse (settings->getValue ("audioDeviceState"));
            if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
                savedState.reset();
            deviceManager.initialise (granted ? 256 : 0, 256, savedState.get(), true);
        });

        setResizable (true, true);
        setResizeLimits (500, 400, 950, 600);
        centreWithSize (1000, 700);

        auto scanner = std::make_unique<CustomPluginScanner> (settings);
        knownPluginList.setCustomScanner (std::move (scanner));

        pluginListWindow = std::make_unique<PluginListWindow> (*this, formatManager, settings, startScanAtOnce);
        setContentNonOwned (pluginListWindow.get(), false);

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
        if (commandManager != nullptr)
            commandManager->setFirstCommandTarget (nullptr);
        clearContentComponent();
        pluginListWindow.reset();
        knownPluginList.removeChangeListener (this);

        if (settings != nullptr)
            settings->setValue ("mainWindowPos", getWindowStateAsString());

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

        if (numModal == 0)
        {
            juce::JUCEApplicationBase::quit();
            return;
        }

        // Index 0 is the topmost; leave from the one that became modal first.
        juce::Array<juce::Component::SafePointer<juce::Component>> components;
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
            settings->saveIfNeeded();
        }
    }

    void MainHostWindow::filesDropped (const juce::StringArray& files, int, int)
    {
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

    namespace
    {
        /** One file of the report, opened only when the zip takes its bytes and closed as soon
            as it has them: the zip builder holds a stream for every entry until it writes, and
            a folder of thousands of files would otherwise be open all at once. It gives the
            bytes the file had when it was opened (a log still being written stops there), and
            notes the file as left out when it cannot be read whole. */
        class PackedFile final : public juce::InputStream
        {
        public:
            PackedFile (const juce::File& f, juce::StringArray& leftOutList) : file (f), leftOut (leftOutList) {}

            juce::int64 getTotalLength() override { open(); return length; }
            juce::int64 getPosition() override { return position; }
            bool setPosition (juce::int64) override { return false; }

            bool isExhausted() override
            {
                open();
                if (stream != nullptr && position < length)
                    return false;
                stream.reset();
                return true;
            }

            int read (void* destBuffer, int maxBytesToRead) override
            {
                open();
                if (stream == nullptr || maxBytesToRead <= 0)
                    return 0;
                const auto wanted = (int) juce::jmin ((juce::int64) maxBytesToRead, length - position);
                const auto got = stream->read (destBuffer, wanted);
                if (got <= 0 || stream->hasReadError())
                {
                    // Cut short (a read error, or the file shrank): what came is kept, the
                    // file is named as not packed whole.
                    leftOut.addIfNotAlreadyThere (file.getFullPathName());
                    length = position;
                    stream.reset();
                    return 0;
                }
                position += got;
                return got;
            }

        private:
            void open()
            {
                if (std::exchange (tried, true))
                    return;
                auto opened = std::make_unique<ZB::RegularFileInputStream> (file);
                if (! opened->openedOk())
                {
                    leftOut.addIfNotAlreadyThere (file.getFullPathName());
                    return;
                }
                length = juce::jmax ((juce::int64) 0, opened->getLengthWhenOpened());
                stream = std::move (opened);
            }

            const juce::File file;
            juce::StringArray& leftOut;
            std::unique_ptr<ZB::RegularFileInputStream> stream;
            juce::int64 length = 0, position = 0;
            bool tried = false;
        };
    }

    MainHostWindow::ExportResult MainHostWindow::writeLogReport (const juce::File& source, const juce::File& folder)
    {
        ExportResult result;
        result.target = folder.getChildFile ("Tindral log report").withFileExtension ("zip");

        // The folder's own files only: a link in it that leads elsewhere (another program's
        // folder, the whole system) is passed by. Each real folder once and none above the
        // source. Only regular files: a pipe in the folder would wait for a writer.
        juce::Array<juce::File> files;
        ZB::forEachOwnFileBelow (source, [&] (const juce::File& file)
        {
            if (file != result.target && ZB::isRegularFile (file))
                files.add (file);
            return true;
        });

        if (result.target.exists() && ! result.target.deleteFile())
        {
            result.error = "in use";
            return result;
        }

        if (! folder.isDirectory())
        {
            result.error = "The folder " + folder.getFullPathName() + " does not exist.";
            return result;
        }

        juce::ZipFile::Builder builder;
        for (const auto& file : files)
            builder.addEntry (new PackedFile (file, result.leftOut), 0, file.getFileName(), file.getLastModificationTime());

        juce::TemporaryFile temp (result.target);
        {
            juce::FileOutputStream out (temp.getFile(), 16384);
            if (! out.openedOk())
            {
                result.error = out.getStatus().getErrorMessage();
                return result;
            }

            const bool written = builder.writeToStream (out, nullptr);
            out.flush();
            if (! written || out.getStatus().failed())
            {
                result.error = out.getStatus().failed() ? out.getStatus().getErrorMessage() : juce::String ("A file could not be added.");
                return result;
            }
        }

        if (! temp.overwriteTargetFileWithTemporary())
        {
            result.error = "The file could not be moved into place.";
            return result;
        }

        result.ok = result.target.existsAsFile();
        return result;
    }

    MainHostWindow::ExportMessage MainHostWindow::describeExport (const ExportResult& result, const juce::File& folder)
    {
        if (result.error == "in use")
            return { juce::MessageBoxIconType::WarningIcon, "Export failed, file in use?",
                     "Close any other programs that might be using it and try again" };

        if (! result.ok)
            return { juce::MessageBoxIconType::WarningIcon, "Export failed",
                     "\"Tindral log report.zip\" could not be written to " + folder.getFullPathName() + ": " + result.error };

        const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        const auto where = folder == desktop ? juce::String ("the desktop") : folder.getFullPathName();
        const auto sendIt = juce::String (". Send it to ") + supportEmailAddress;
        if (result.leftOut.isEmpty())
            return { juce::MessageBoxIconType::InfoIcon, "Success",
                     "Finished exporting the \"Tindral log report.zip\" to " + where + sendIt };

        // A long list is cut: the alert must fit on the screen. The log names them all.
        constexpr int named = 5;
        juce::StringArray shown;
        for (int i = 0; i < juce::jmin (named, result.leftOut.size()); ++i)
            shown.add (result.leftOut[i]);
        const auto more = result.leftOut.size() - shown.size();
        const auto count = result.leftOut.size() == 1 ? juce::String ("1 file") : juce::String (result.leftOut.size()) + " files";
        return { juce::MessageBoxIconType::WarningIcon, "Exported without some files",
                 "Finished exporting the \"Tindral log report.zip\" to " + where + ", but " + count
                     + " could not be read and " + (result.leftOut.size() == 1 ? "is" : "are") + " not in it: "
                     + shown.joinIntoString (", ") + (more > 0 ? " and " + juce::String (more) + " more" : juce::String())
                     + sendIt };
    }

    void MainHostWindow::exportLogFiles()
    {
        logLine ("Exporting Tindral log report.zip", this);
        const auto folder = getExportFolder();
        const auto result = writeLogReport (getScannerDataFolder(), folder);

        if (result.ok)
            logLine ("Finished exporting...", this);
        else if (result.error == "in use")
            logLine ("Export failed, file in use?", this);
        else
            logLine ("Export failed: " + result.error, this);
        for (const auto& file : result.leftOut)
            logLine ("Not packed, could not be read: " + file, this);

        const auto message = describeExport (result, folder);
        juce::AlertWindow::showMessageBoxAsync (message.icon, message.title, message.text);
    }

    //==============================================================================
    MainHostWindow::PluginListWindow::PluginListWindow (MainHostWindow& o, juce::AudioPluginFormatManager& manager,
                                                        juce::PropertiesFile* settingsFile, bool startScanAtOnce)
        : juce::DocumentWindow ({}, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), 0),
          owner (o)
    {
        logLine ("PluginListWindow::PluginListWindow()", this);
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
        owner.pluginListWindow.reset();
    }
}
