#include "editor/browsers/SoundPresetSelComp.h"
#include "editor/browsers/ScanQuestionMemory.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FontManager.h"
#include "base/ui/WindowAlerts.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "platform/ChildProcesses.h"
#include "platform/ScannerLocation.h"
#include "presets/ImportRefusal.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTexts.h"
#include "presets/SoundPresetSelection.h"
#include "sound/HostManager.h"

namespace
{
    namespace Texts = SoundBrowserTexts;

    // A window with its title bar: the hosted plug-in's window.
    const char* const switchIconData = "M0 0H24V20H0Z M2 6V18H22V6Z M4 2H6V4H4Z M8 2H10V4H8Z";

    constexpr int scannerFirstButton = 1;

    bool isLoadingList (int state)
    {
        return state == CustomKnownPluginList::neverLoaded || state == CustomKnownPluginList::loading;
    }
}

//==============================================================================
SoundMenu::SoundMenu (std::function<void()> onChosen)
    : BrowserDropDown (Texts::menuName, true)
{
    onChange = std::move (onChosen);
    // The name is drawn by paint; the framework's own label stays invisible.
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
}

void SoundMenu::showPopup()
{
    // As the framework's combo box does it, but with a result handler of our own.
    auto menu = *getRootMenu();
    if (menu.getNumItems() > 0)
    {
        const int selected = getSelectedId();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();
            if (item.itemID != 0)
                item.isTicked = (item.itemID == selected);
        }
    }
    else
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }

    measure.setBounds (getLocalBounds());
    auto& look = getLookAndFeel();
    menu.setLookAndFeel (&look);
    juce::Component::SafePointer<SoundMenu> alive (this);
    menu.showMenuAsync (look.getOptionsForComboBoxPopupMenu (*this, measure),
                        [alive] (int result)
                        {
                            if (alive != nullptr)
                                alive->popupFinished (result);
                        });
}

void SoundMenu::popupFinished (int result)
{
    hidePopup();
    if (result == 0)
        return;
    // Picking the entry shown already is a choice as well (a plug-in's initial state is
    // built anew): forget the selection first so that the framework reports the change.
    if (result == getSelectedId())
        setSelectedId (0, juce::dontSendNotification);
    setSelectedId (result);
}

void SoundMenu::paint (juce::Graphics& g)
{
    const float u = (float) getWidth() / 84.0f;
    g.setColour (findColour (100));
    g.setFont (getNamedFont ("NimbusSanL-Regu.ttf", 10.0f * u));

    if (displayText == Texts::samplerEntry)
        displayText = Texts::samplerName;

    const bool centred = displayText == Texts::samplerName || displayText == Texts::noSoundName;
    g.drawText (displayText, juce::Rectangle<float> (14.0f * u, 7.0f * u, 62.0f * u, 10.0f * u),
                centred ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

//==============================================================================
const char* const SoundPresetSelComp::defaultHelp =
    "^1Sound^2: no sound, the sampler, or an instrument and its presets. Right-click to save.";
const char* const SoundPresetSelComp::switchHelp =
    "^1Sound window^2: the instrument's window or the sampler page. Shift keeps it open.";
const char* const SoundPresetSelComp::noPluginHelp =
    "^1No instruments known^2: choose \"Scan for Plugins\" here to find them.";
const char* const SoundPresetSelComp::noSoundHelp =
    "^1No sound^2: Tindral only sends MIDI. Choose the sampler or an instrument here.";
const char* const SoundPresetSelComp::unsavedPluginHelp =
    "^1Unsaved sound^2: in no preset yet. Right-click to save it as a new one.";

juce::String SoundPresetSelComp::missingInstrumentHelp (const juce::String& instrumentName)
{
    return "^1Instrument missing^2: " + instrumentName + " cannot be loaded here. The project keeps its sound, "
           "which does not play. Choose another sound here.";
}

SoundPresetSelComp::Dialogs& SoundPresetSelComp::dialogs()
{
    static Dialogs instance;
    return instance;
}

SoundPresetSelComp::SoundPresetSelComp (EditorState& state)
    : PresetBrowserBase (state, state.model->soundRefreshState, state.model->soundSelectionActive),
      lookAndFeel (&state.theme),
      model (*state.model),
      hostManager (*state.model->hostManager),
      soundPreset (*state.model->soundPreset),
      firstSelection (*state.model->soundSelections[0]),
      secondSelection (*state.model->soundSelections[1]),
      soundMenu ([this] { itemChosen(); }),
      hostWindowSwitch ([this] { toggleHostWindow (false); }, [this] { toggleHostWindow (true); },
                        &state.model->hostManager->savedPluginWindowPosX, state)
{
    PresetRefresher::Hooks hooks = makeSelectionHooks (firstSelection, secondSelection);
    hooks.beforeScan = [this] (const ZB::Presets::StopFunction& stop) { return waitForKnownPlugins (stop); };
    hooks.onUpdate = [this] { ensureFolders(); };
    hooks.onRefreshRequested = [this] { rebuildMenu (getShownSelection()); };
    hooks.onSwapped = [this]
    {
        updateMenu();
        askForScan();
    };
    startRefresher (Texts::threadName, std::move (hooks));
    if (dialogs().chooseFile)
        chooseFile = dialogs().chooseFile;
    if (dialogs().openFolder)
        showFolder = dialogs().openFolder;
    if (dialogs().showMessage)
        presentMessage = dialogs().showMessage;

    // The host manager's alerts belong to no component: in the framework's default look
    // their icon would sit half outside the box, under the title. A presenter of its own
    // (a test's) is kept.
    if (auto* presenter = hostManager.alertPresenter.target<void (*) (HostManager::Alert)>();
        presenter != nullptr && *presenter == &HostManager::showAlertWindow)
        hostManager.alertPresenter = [] (HostManager::Alert alert) { HostManager::presentAlert (std::move (alert), QM::WindowAlerts::showAsync); };

    userFolder = soundPreset.getRootFolder (ZB::Presets::Texts::userLabel);
    targetFolder = userFolder;

    scannerFolder = ZB::getScannerFolder();
    scannerFile = ZB::getScannerProgram (scannerFolder);

    knownListPoll = std::make_unique<ZB::Events::Subscription> ([this]
    {
        // The list changes when the user runs the scanner: a look about once a second shows a
        // new list soon enough, and an open editor stays off the disk in between.
        if (--ticksToListLook <= 0)
        {
            ticksToListLook = ticksBetweenListLooks;
            if (hostManager.knownPlugins.reloadIfChanged())
                requestRefresh();
        }
        // The hosted window may also close by its own button: the switch's highlight follows.
        if ((hostManager.getPluginWindow() != nullptr) != windowDrawnOpen)
            repaint();
        // What a restore left for the musician (before this editor opened, or while it is open)
        // is taken once the browser is on the screen: a host may make an editor that never
        // shows (the framework's hosting builds one to learn that there is an editor, and
        // drops it), and a notice taken there would be gone before any editor showed it.
        if (hostManager.errorText.isNotEmpty() && isShowing())
            showPendingNotice();
    });
    changeWatcher = std::make_unique<ValueWatcher<std::atomic<int>>> (soundPreset.getInfo().changeCounter,
                                                                      [this] (const int&) { requestRefresh(); });
    samplerRequestWatcher = std::make_unique<ValueWatcher<std::atomic<int>>> (model.blockCounter, [this] (const int&)
    {
        // The engine asks for the sampler: choose it as a user would.
        if (soundMenu.getSelectedId() == -3)
            soundMenu.setSelectedId (0, juce::dontSendNotification);
        soundMenu.setSelectedId (-3, juce::sendNotificationAsync);
        soundMenu.repaint();
    });

    switchIcon = juce::Drawable::parseSVGPath (switchIconData);

    setName (Texts::componentName);
    addAndMakeVisible (soundMenu);
    addAndMakeVisible (hostWindowSwitch);
    setInterceptsMouseClicks (false, true);
    soundMenu.addMouseListener (this, true);

    if (&soundMenu.getLookAndFeel() != &lookAndFeel)
        soundMenu.setLookAndFeel (&lookAndFeel);

    showMenuOrRefresh();
}

SoundPresetSelComp::~SoundPresetSelComp()
{
    // The thread is asked to stop, woken and waited for; its scans look at the stop request
    // at every folder entry, so this returns promptly. It is never ended by force.
    stopRefresher();
    samplerRequestWatcher.reset();
    changeWatcher.reset();
    knownListPoll.reset();
    soundMenu.removeMouseListener (this);
    soundMenu.setLookAndFeel (nullptr);
}

//==============================================================================
SoundPresetSelection& SoundPresetSelComp::getShownSelection() const
{
    return firstSelectionShown.load() ? firstSelection : secondSelection;
}

bool SoundPresetSelComp::waitForKnownPlugins (const ZB::Presets::StopFunction& stop)
{
    // The list is read by the poll on the message thread; look again every 50 ms. The wait
    // is on the refresh thread's own event, which the exit request wakes at once.
    for (;;)
    {
        if (stop())
            return false;
        if (! isLoadingList (hostManager.knownPlugins.loadState.load()))
            return true;
        if (auto* thread = juce::Thread::getCurrentThread())
            thread->wait (50);
        else
            juce::Thread::sleep (50);
    }
}

void SoundPresetSelComp::updateMenu()
{
    // A restored sound whose instrument is missing is kept for the project, though nothing of
    // it plays: the selector names that sound, ticks no entry, and the help bar says why.
    if (hostManager.getMissingInstrumentName().isNotEmpty())
        shownId = missingInstrumentId;
    else switch (hostManager.getHostType())
    {
        case HostManager::hostNone:   shownId = -2; break;
        case HostManager::hostPlugin: shownId = getShownSelection().selectedId; break;
        default:
        {
            // The sampler: one of its sounds when the current file is one, else its own entry.
            const auto& shown = getShownSelection();
            shownId = shown.isSamplerSound (shown.selectedId) ? shown.selectedId : -3;
            break;
        }
    }
    rebuildMenu (getShownSelection());
    updateHelpTexts();
    updateTargetFolder();
}

void SoundPresetSelComp::updateHelpTexts()
{
    const auto types = getShownSelection().knownPlugins.getTypes();
    juce::String text;
    if (const auto missing = hostManager.getMissingInstrumentName(); missing.isNotEmpty())
        text = missingInstrumentHelp (missing);
    else if (types.isEmpty())
        text = noPluginHelp;
    else if (hostManager.getHostType() == HostManager::hostNone)
        text = noSoundHelp;
    else if (hostManager.getHostType() == HostManager::hostPlugin && shownId == -4)
        text = unsavedPluginHelp;

    setHelpText (text.isNotEmpty() ? text : juce::String (defaultHelp));
    hostWindowSwitch.setHelpText (text.isNotEmpty() ? text : juce::String (switchHelp));
}

//==============================================================================
void SoundPresetSelComp::addActions (juce::PopupMenu& menu, bool fromDropDown)
{
    // An action runs only while the browser exists (addMenuAction), so it may use `this`.
    auto add = [this, &menu, fromDropDown] (const char* text, bool enabled, std::function<void()> action)
    {
        addMenuAction (menu, text, enabled, fromDropDown, std::move (action));
    };

    add (Texts::scanAction, true, [this] { launchPluginScanner(); });
    menu.addSeparator();
    add (Texts::openFolderAction, true, [this] { revealTargetFolder(); });
    add (Texts::saveAction, ! soundPreset.isWriteProtected() && ! soundPreset.isPluginInit.load(), [this]
    {
        savePreset();
        updateMenu();
    });
    add (Texts::saveAsAction, true, [this] { saveAsNewPreset(); });
    add (Texts::importAction, true, [this] { importPreset(); });

    const bool idle = isRefreshIdle();
    add (idle ? Texts::refreshAction : Texts::busyAction, idle, [this] { requestRefresh(); });
}

void SoundPresetSelComp::buildActionsMenu()
{
    actionsMenu.clear();
    addActions (actionsMenu, false);
}

void SoundPresetSelComp::rebuildMenu (SoundPresetSelection& selection)
{
    buildActionsMenu();
    soundMenu.clear (juce::dontSendNotification);
    auto& menu = *soundMenu.getRootMenu();

    if (juce::String (Texts::noSoundEntry).isNotEmpty())
        menu.addItem (-2, Texts::noSoundEntry, true, false);
    menu.addSeparator();
    if (juce::String (Texts::samplerEntry).isNotEmpty())
        menu.addItem (-3, Texts::samplerEntry, true, false);
    if (selection.samplerSounds != nullptr && selection.samplerSounds->menu.getNumItems() > 0)
        menu.addSubMenu (Texts::samplerSoundsEntry, selection.samplerSounds->menu);
    menu.addSeparator();

    for (juce::PopupMenu::MenuItemIterator it (selection.menu); it.next();)
        menu.addItem (juce::PopupMenu::Item (it.getItem()));

    menu.addSeparator();
    addActions (menu, true);
    updateDisplayedName();
}

void SoundPresetSelComp::updateDisplayedName()
{
    auto name = soundPreset.getName();
    if (shownId == -4 || shownId == -5 || shownId == missingInstrumentId)
    {
        if (shownId == -4 && name != ZB::Presets::Texts::defaultName)
            name = Texts::unsavedMarker + name;
        soundMenu.setText (name, juce::dontSendNotification);
    }
    else
    {
        soundMenu.setSelectedId (shownId, juce::dontSendNotification);
    }
    soundMenu.displayText = name;
    soundMenu.repaint();
}

//==============================================================================
void SoundPresetSelComp::setLowerPanelPage (int page)
{
    // Published at once, so that the engine's view of the page (its sampler request)
    // follows the choice in the same step.
    PatternEdits::editAndPublish (editorState, [page] (SequenceState& pattern) { pattern.pageSelector = page; });
}

void SoundPresetSelComp::matchPageToSource()
{
    // Page -1 means "another source than the sampler"; a preset that brings the sampler
    // back shows the step settings (page 0), or keeps the sampler page when it is open.
    const int page = editorState.pattern->pageSelector;
    if (hostManager.getHostType() != HostManager::hostSampler)
    {
        if (page != -1)
            setLowerPanelPage (-1);
    }
    else if (page == -1)
    {
        setLowerPanelPage (0);
    }
}

std::optional<juce::PluginDescription> SoundPresetSelComp::findInitPlugin (int id) const
{
    for (auto& bank : getShownSelection().banks)
        for (juce::PopupMenu::MenuItemIterator it (bank->menu); it.next();)
            if (it.getItem().itemID == id)
                return bank->plugin;
    return std::nullopt;
}

void SoundPresetSelComp::openWindowIfClosed()
{
    if (hostManager.getPluginWindow() == nullptr)
        toggleHostWindow (false);
}

void SoundPresetSelComp::itemChosen()
{
    const bool ignored = std::exchange (ignoreNextChange, false);
    const int id = ignored ? -1 : soundMenu.getSelectedId();

    if (id != -1)
    {
        auto& shown = getShownSelection();
        shown.selectedId = id;
        soundPreset.isPluginInit.exchange (false);
        soundPreset.setCurrentFile ({});

        if (id == -2)
        {
            setLowerPanelPage (-1);
            hostManager.setHostType (HostManager::hostNone);
            soundPreset.setName (Texts::noSoundName);
        }
        else if (id == -3)
        {
            hostManager.setHostType (HostManager::hostSampler);
            setLowerPanelPage (1);
            soundPreset.setName (Texts::samplerName);
        }
        else if (shown.isSamplerSound (id))
        {
            shown.selectPreset (id);
            matchPageToSource();
        }
        else if (id >= 1 && id <= shown.nextId)
        {
            setLowerPanelPage (-1);
            placeHostWindow();
            shown.selectPreset (id);
            matchPageToSource();
            openWindowIfClosed();
        }
        else if (id >= SoundPresetSelection::firstInitId)
        {
            // The entry names its plug-in by identity, not by its place in a list that the
            // scanner may have rewritten since the menu was built.
            if (auto plugin = findInitPlugin (id))
            {
                const auto identifier = CustomKnownPluginList::createIdentifierString (*plugin);
                if (auto known = hostManager.knownPlugins.getTypeForIdentifierString (identifier))
                {
                    setLowerPanelPage (-1);
                    placeHostWindow();
                    hostManager.setPluginDescription (*known);
                    hostManager.setHostType (HostManager::hostPlugin);
                    soundPreset.isPluginInit.exchange (true);
                    soundPreset.setName (hostManager.getDescription().name + Texts::initSuffix);
                    openWindowIfClosed();
                }
            }
        }

        // A switch made here is the user's: requests the engine raised on the way are answered.
        samplerRequestWatcher->resync();
    }

    updateMenu();
    repaint();
}

//==============================================================================
void SoundPresetSelComp::updateTargetFolder()
{
    switch (hostManager.getHostType())
    {
        case HostManager::hostPlugin:  targetFolder = getPluginFolder (hostManager.getDescription()); break;
        case HostManager::hostSampler: targetFolder = userFolder == juce::File() ? userFolder : userFolder.getChildFile (SamplerSoundBank::folderName); break;
        default:                       targetFolder = userFolder; break;
    }
}

juce::File SoundPresetSelComp::getPluginFolder (const juce::PluginDescription& description) const
{
    if (userFolder == juce::File())
        return {};
    return getBankFolder (userFolder, description);
}

void SoundPresetSelComp::ensureFolders()
{
    for (auto* folder : { &userFolder, &targetFolder })
        if (*folder != juce::File() && ! folder->exists())
            folder->createDirectory();
}

void SoundPresetSelComp::revealTargetFolder()
{
    if (targetFolder == juce::File())
        return;
    // A folder nothing was saved in yet is made first: a missing one opens nowhere.
    ensureFolders();
    revealFolder (targetFolder);
}

void SoundPresetSelComp::savePreset()
{
    const juce::File current (juce::File::isAbsolutePath (soundPreset.getCurrentFile()) ? soundPreset.getCurrentFile() : juce::String());
    // A factory sound, or another's reached through a link, is never saved over, even
    // when asked to without the menu.
    if (soundPreset.isWriteProtected() || current == juce::File() || ! current.existsAsFile()
        || ZB::Presets::presetStem (current) != soundPreset.getName())
    {
        saveAsNewPreset();
        return;
    }

    const auto description = ZB::Presets::Description::fromFile (current);
    if (! description || ! soundPreset.accepts (*description))
        saveAsNewPreset();
    else if (! soundPreset.saveAs (current))
        reportNotSaved (current);
}

void SoundPresetSelComp::saveAsNewPreset()
{
    ensureFolders();
    const auto extension = soundPreset.getFileExtension();
    FileRequest request { TRANS ("Save Sound Preset"), targetFolder, "*." + extension, true };
    askForFile (request, [this, extension] (const juce::File& chosen)
    {
        if (chosen == juce::File())
            return;
        // Inside the sound presets' user folder, where the browser lists it.
        saveChosenFile (chosen, userFolder, extension, [this] (const juce::File& file)
        {
            if (! soundPreset.saveAs (file))
                return false;
            if (soundPreset.getCurrentFile() == file.getFullPathName())
                soundPreset.isPluginInit.exchange (false);
            return true;
        }, [this] (bool) { requestRefresh(); });
    });
}

void SoundPresetSelComp::importPreset()
{
    ensureFolders();
    FileRequest request { TRANS ("Import Sound Preset"), userFolder, "*." + soundPreset.getFileExtension(), false };
    askForFile (request, [this] (const juce::File& file)
    {
        // A cancel, or a missing, unreadable, foreign or too old file, changes nothing; a
        // refused file is named with the reason.
        if (file == juce::File())
            return;
        const auto description = ZB::Presets::Description::fromFile (file);
        if (! description || ! soundPreset.accepts (*description) || ! soundPreset.loadPresetFile (file))
        {
            reportNotImported (file, ZB::Presets::describeImportRefusal (soundPreset, file, "sound preset"));
            return;
        }

        // The engine asks for the sampler while the page says so: a plug-in or no sound
        // loaded from the file must not be switched back by that request.
        matchPageToSource();
        samplerRequestWatcher->resync();

        updateTargetFolder();
        ensureFolders();
        // Loaded but not kept in the user folder (a full disk) is no import either.
        if (! saveIntoTargetFolder())
            reportNotSaved (targetFolder);
        requestRefresh();
    });
}

bool SoundPresetSelComp::saveIntoTargetFolder()
{
    // One legal file-name component, numbered "(k)" before the extension while taken.
    const auto written = soundPreset.saveIntoFolder (targetFolder);
    if (written && soundPreset.getCurrentFile() == written->getFullPathName())
        soundPreset.isPluginInit.exchange (false);
    return written.has_value();
}

//==============================================================================
void SoundPresetSelComp::placeHostWindow()
{
    if (hostManager.savedPluginWindowPosX >= 0)
        return;
    const auto position = hostWindowSwitch.getScreenPosition();
    hostManager.savedPluginWindowPosX = position.x;
    hostManager.savedPluginWindowPosY = position.y + getHeight();
}

void SoundPresetSelComp::toggleHostWindow (bool keep)
{
    placeHostWindow();
    hostManager.setHostedWindowVisible (keep);
    repaint();
}

//==============================================================================
void SoundPresetSelComp::launchPluginScanner()
{
    if (scannerFile == juce::File() || ! scannerFile.existsAsFile())
    {
        Dialogs::Message message;
        message.icon = juce::MessageBoxIconType::WarningIcon;
        message.title = TRANS ("Plugin Scanner not found");
        message.text = TRANS ("The plug-in scanner program is not where it was installed:") + "\n" + scannerFile.getFullPathName()
                       + "\r\n" + TRANS ("Install Tindral again to find your instrument plug-ins.");
        showMessage (message, {});
        return;
    }

    // An argument list, never a command line for a shell; the process is kept and reaped.
    // A scan asked for needs no question about an empty list any more, and a later empty
    // list (the scan found nothing) may be asked about again.
    if (ZB::ChildProcesses::getInstance().start ({ scannerFile.getFullPathName(), ZB::scannerStartScanArgument }))
    {
        askOnEmptyList = false;
        ScanQuestionMemory::forget();
    }
}

void SoundPresetSelComp::askForScan()
{
    // Known instruments end the user's "Not now": should the list be emptied later, the
    // question comes again.
    if (getShownSelection().knownPlugins.getNumTypes() != 0)
    {
        ScanQuestionMemory::forget();
        return;
    }

    // Not while a scan started here runs: its answer is on the way. Not after the user said
    // "Not now", in this session or an earlier one.
    if (! askOnEmptyList || ZB::ChildProcesses::getInstance().isRunning (scannerFile.getFullPathName())
        || ScanQuestionMemory::isDeclined())
        return;

    Dialogs::Message message;
    message.icon = juce::MessageBoxIconType::InfoIcon;
    message.title = TRANS ("No instruments found");
    message.text = TRANS ("Tindral knows no instrument plug-ins yet. Scan this computer for instrument plug-ins now?");
    message.buttons = { TRANS ("Scan now"), TRANS ("Not now") };
    auto* parent = getParentComponent();
    message.associated = parent != nullptr ? parent->getParentComponent() : nullptr;
    askOnEmptyList = false;

    showMessage (message, [this] (int result)
    {
        if (result == scannerFirstButton)
            launchPluginScanner();
        else
            ScanQuestionMemory::rememberDeclined();
    });
}

void SoundPresetSelComp::showPendingNotice()
{
    auto& notice = hostManager.errorText;
    if (notice.isEmpty())
        return;

    const auto text = std::exchange (notice, juce::String());
    if (hostManager.missingPluginFile.isNotEmpty() && text == HostManager::missingPluginNotice (hostManager.missingPluginFile))
    {
        // Asked once (the notice is cleared now), without waiting; an answer that comes after
        // the browser (and with it the editor) has gone is dropped.
        Dialogs::Message message;
        message.icon = juce::MessageBoxIconType::QuestionIcon;
        message.title = TRANS ("Instrument not found");
        message.text = text;
        message.buttons = { TRANS ("OK"), TRANS ("Cancel") };
        message.associated = this;
        showMessage (message, [this] (int result)
        {
            if (result == 1)
                hostManager.rescanMissingPlugin();
        });
        return;
    }

    const auto name = hostManager.getDescription().name;
    Dialogs::Message message;
    message.icon = juce::MessageBoxIconType::WarningIcon;
    message.title = text == HostManager::pluginNotInstalledNotice (hostManager.missingPluginName, hostManager.missingPluginFile)
                        ? TRANS ("Instrument not found")
                        : TRANS ("Cannot load the instrument ") + name;
    message.text = text == HostManager::formatUnavailableError() ? HostManager::formatUnavailableNotice (name) : text;
    message.buttons = { "Okay" };
    message.associated = this;
    showMessage (message, {});
}

//==============================================================================
void SoundPresetSelComp::mouseDown (const juce::MouseEvent& event)
{
    startPressAutoRepeat();
    if (event.mods.isRightButtonDown())
        showActionsMenu();
}

void SoundPresetSelComp::lookAndFeelChanged()
{
    PresetBrowserBase::lookAndFeelChanged();
    lookAndFeel.applyTheme();
    if (&soundMenu.getLookAndFeel() != &lookAndFeel)
        soundMenu.setLookAndFeel (&lookAndFeel);
    else
        soundMenu.sendLookAndFeelChange();
}

void SoundPresetSelComp::resized()
{
    Layout::soundBrowser.setBoundsScaled (soundMenu, 0, 0, 84, 24);
    Layout::soundBrowser.setBoundsScaled (hostWindowSwitch, 84, 0, 31, 24);
    lookAndFeel.fontHeight = (float) getHeight() * 7.0f / 12.0f;
}

void SoundPresetSelComp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float W = bounds.getWidth();
    const float u = W / 115.0f;

    paintFrameAndBody (g, u, soundMenu.isPopupActive());

    windowDrawnOpen = hostManager.getPluginWindow() != nullptr;
    if (windowDrawnOpen)
    {
        g.setColour (colourOf (openColourId));
        const float w = juce::jmin (W, 31.0f * u);
        g.fillRoundedRectangle (ThemeColours::box (bounds.withTrimmedLeft (W - w).reduced (1.5f * u)), 5.0f * u);
        g.fillRect (ThemeColours::box ({ 83.0f * u + 1.3f * u, 1.3f * u, 15.0f * u - 2.6f * u, 24.0f * u - 2.6f * u }));
    }

    paintDivider (g, { 84.0f * u, 1.0f * u, 1.0f * u, 22.0f * u });

    if (! switchIcon.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        g.setColour (colourOf (textColourId));
        const auto box = juce::Rectangle<float> (95.0f * u, 7.0f * u, 10.0f * u, 10.0f * u);
        g.fillPath (switchIcon, switchIcon.getTransformToScaleToFit (box, false));
    }
}
