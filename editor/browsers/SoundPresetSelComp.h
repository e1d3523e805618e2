#pragma once
#include "editor/soundpage/OpenHostWindowSwitch.h"
#include "editor/browsers/PresetBrowserBase.h"
#include "base/events/SharedTimer.h"
#include "base/events/Subscription.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/ComboBoxLnFs.h"
#include "presets/PresetRefresher.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

class EditorState;
class HostManager;
class ProcessorModel;
class SoundPreset;
class SoundPresetSelection;
class SoundPresetSelComp;

/** The fixed texts of the sound selector. */
namespace SoundBrowserTexts
{
    inline constexpr const char* componentName = "SoundPresetSelComp";
    inline constexpr const char* menuName = "SoundMenu";
    inline constexpr const char* threadName = "SoundPresetBackgroundRefresh";
    inline constexpr const char* noSoundEntry = "No Sound";          // QM::MenuLabels::noSound
    inline constexpr const char* samplerEntry = "Internal Sampler";  // QM::MenuLabels::internalSampler
    inline constexpr const char* samplerSoundsEntry = "Sampler Sounds";
    inline constexpr const char* noSoundName = "No Sound";
    inline constexpr const char* samplerName = "Sampler";
    inline constexpr const char* initSuffix = " - Init";
    inline constexpr const char* unsavedMarker = "*";
    inline constexpr const char* scanAction = "Scan for Plugins";    // QM::MenuLabels::scanPlugins
    inline constexpr const char* openFolderAction = "Open Sound Preset Folder";
    inline constexpr const char* saveAction = "Save";
    inline constexpr const char* saveAsAction = "Save as a new Sound Preset";
    inline constexpr const char* importAction = "Import Sound Preset";
    inline constexpr const char* refreshAction = "Refresh Sound Presets";
    inline constexpr const char* busyAction = "Refreshing...";
}

/** The sound selector's drop-down. It draws only the current sound's name; the selector
    beneath draws the body. Choosing the entry that is already shown reports a change too,
    so that choosing a plug-in's initial state again builds it anew. */
class SoundMenu : public BrowserDropDown
{
public:
    explicit SoundMenu (std::function<void()> onChosen);

    void paint (juce::Graphics&) override;
    void showPopup() override;

    /** What the selector shows (the sound preset's name). */
    juce::String displayText;

    /** The result of the popup: reports a change even when the entry was already selected. */
    void popupFinished (int result);

private:
    juce::Label measure;

    JUCE_DECLARE_NON_COPYABLE (SoundMenu)
};

/** The sound-preset browser of the top bar: the sound source (none, the internal sampler,
    a known instrument plug-in in its initial state, or a sound preset of one), the preset
    actions, the switch that opens the hosted plug-in's window, and the start of the
    plug-in scanner. Its menu is rebuilt in the background (the model keeps two selections
    and this browser's thread rebuilds the hidden one). Message thread, instrument only. */
class SoundPresetSelComp : public PresetBrowserBase
{
public:
    /** The model must have a host manager and a sound preset. */
    explicit SoundPresetSelComp (EditorState& editorState);
    ~SoundPresetSelComp() override;

    //==============================================================================
    /** Dialogs and desktop calls, replaceable for tests (process-wide, taken by every browser
        made afterwards). An empty function means the default: the framework's alert boxes
        (not modal), and the file chooser and folder opener of PresetBrowserBase. */
    struct Dialogs
    {
        PresetBrowserBase::FileChooserFunction chooseFile;

        using Message = PresetBrowserBase::Message;
        /** Calls back with 1 for the first button, 0 for the last of two or a closed box. */
        std::function<void (const Message&, std::function<void (int)>)> showMessage;

        PresetBrowserBase::FolderOpener openFolder;
    };
    static Dialogs& dialogs();

    //==============================================================================
    void updateMenu() override;
    void updateHelpTexts();
    void rebuildMenu (SoundPresetSelection& selection);
    void buildActionsMenu();
    void updateDisplayedName() override;
    void itemChosen();

    void savePreset();
    void saveAsNewPreset();
    void importPreset();
    /** False when the preset could not be written there. */
    bool saveIntoTargetFolder();
    void revealTargetFolder();
    void updateTargetFolder();
    void ensureFolders();
    juce::File getPluginFolder (const juce::PluginDescription& description) const;
    void toggleHostWindow (bool keep);
    void placeHostWindow();

    void launchPluginScanner();
    void askForScan();

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    SoundPresetSelection& getShownSelection() const;
    SoundMenu& getSoundMenu() noexcept { return soundMenu; }
    OpenHostWindowSwitch& getSwitch() noexcept { return hostWindowSwitch; }
    const juce::File& getTargetFolder() const noexcept { return targetFolder; }
    const juce::File& getUserFolder() const noexcept { return userFolder; }
    const juce::File& getScannerFile() const noexcept { return scannerFile; }

    /** The help texts (markup of the help bar). */
    static const char* const defaultHelp;
    static const char* const switchHelp;
    static const char* const noPluginHelp;
    static const char* const noSoundHelp;
    static const char* const unsavedPluginHelp;
    /** While a restored sound's instrument is missing. */
    static juce::String missingInstrumentHelp (const juce::String& instrumentName);

    /** The shown id while a restored sound's instrument is missing: that sound is no entry
        of the menu, and it is no unsaved edit either. */
    static constexpr int missingInstrumentId = -6;

private:
    /** The refresh thread: waits until the known-plug-in list has been read (or found missing). */
    bool waitForKnownPlugins (const ZB::Presets::StopFunction& stop);
    void showPendingNotice();
    void setLowerPanelPage (int page);
    /** After a sound preset was loaded: page -1 unless the sampler is the source again. */
    void matchPageToSource();
    /** The plug-in whose "Init Preset" entry carries this id in the shown menu. */
    std::optional<juce::PluginDescription> findInitPlugin (int id) const;
    void openWindowIfClosed();
    void addActions (juce::PopupMenu& menu, bool fromDropDown);

    QM::SoundSelComboBoxLnF lookAndFeel;
    ProcessorModel& model;
    HostManager& hostManager;
    SoundPreset& soundPreset;
    SoundPresetSelection& firstSelection;
    SoundPresetSelection& secondSelection;
    SoundMenu soundMenu;
    OpenHostWindowSwitch hostWindowSwitch;
    bool askOnEmptyList = true;
    bool windowDrawnOpen = false;
    juce::File userFolder, targetFolder;
    juce::String scannerFolder;
    juce::File scannerFile;
    std::unique_ptr<ZB::Events::Subscription> knownListPoll;
    static constexpr int ticksBetweenListLooks = 1000 / ZB::Events::SharedTimer::intervalMs;
    int ticksToListLook = 0; // the first tick looks
    std::unique_ptr<ValueWatcher<std::atomic<int>>> changeWatcher;
    std::unique_ptr<ValueWatcher<std::atomic<int>>> samplerRequestWatcher;
    juce::Path switchIcon;

    JUCE_DECLARE_NON_COPYABLE (SoundPresetSelComp)
};
