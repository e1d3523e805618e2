#pragma once
#include "editor/shell/EditorMessages.h"
#include "model/EditorState.h"
#include "presets/PresetRefresher.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

/** The drop-down of a preset browser: a combo box that takes no keyboard focus, shows
    "Refreshing..." while it has no entries, and closes its popup when it goes. A browser
    that places its own press zones over it (the pattern browser) sets `opensOnPress`
    false and opens the popup through openPopup when a press lands in its menu zone. */
class BrowserDropDown : public juce::ComboBox
{
public:
    explicit BrowserDropDown (const juce::String& componentName, bool opensOnPress = true);
    ~BrowserDropDown() override;

    /** The combo box's own press handling: opens the popup. */
    void openPopup (const juce::MouseEvent& e);

    /** While the popup is open, closes it and opens it again so that it lists the items
        the box holds now. */
    void reshowPopupIfOpen();

    void mouseDown (const juce::MouseEvent& e) override;

    static constexpr const char* refreshingText = "Refreshing...";

private:
    const bool opensOnPress;
};

/** Small helpers for the menus of the preset browsers. */
namespace BrowserMenus
{
    /** Entries with a non-zero id, sub-menus included, in menu order (as the combo box
        counts them). */
    int countEntriesWithId (const juce::PopupMenu& menu);

    /** An entry that runs its action when chosen (the framework gives it the id -1). */
    void addAction (juce::PopupMenu& menu, const juce::String& text, bool enabled, std::function<void()> action);

    /** Entries that are not separators (sub-menu headers count). */
    int countNonSeparators (const juce::PopupMenu& menu);
}

/** What the two preset browsers of the top bar share: the borrowed editor state, the
    refresh thread (a PresetRefresher that asks its thread to stop, wakes it and waits, and
    never kills it) with the model's refresh state and shown-selection flag, the actions
    menu of a right click and the entries that run an action, the frame, body and divider
    they draw, the drag auto-repeat every press starts, the folder a file action needs, and
    the two ways out of the program (a file chooser and the file browser), which tests
    replace. */
class PresetBrowserBase : public juce::Component
{
public:
    ~PresetBrowserBase() override;

    /** A file the user is asked for. */
    struct FileRequest
    {
        juce::String title;
        juce::File startFolder;
        juce::String pattern;  // "*." + extension
        bool saving = false;   // save mode, warning before overwriting; else open mode
    };

    /** Asks for a file without a modal loop and calls back on the message thread with
        the file chosen (an empty file when cancelled). The default shows the framework's
        file chooser (zenity or kdialog when present, else the framework's own dialog)
        with launchAsync; the call back never runs once the browser is gone. */
    using FileChooserFunction = std::function<void (const FileRequest&, std::function<void (const juce::File&)>)>;
    FileChooserFunction chooseFile;

    /** Shows a folder in the desktop's file browser and calls back (on the message thread)
        with whether that worked. The default is openInFileManager. */
    using FolderOpener = std::function<void (const juce::File&, std::function<void (bool opened)>)>;
    FolderOpener showFolder;

    /** Hands the folder to the desktop's opener (xdg-open, started without a shell, kept and
        reaped); opened is false when the folder is missing, there is no opener, or it ends
        with a failure. */
    static void openInFileManager (const juce::File& folder, std::function<void (bool opened)> done);

    /** A notice or a question of the browser. */
    using Message = EditorMessages::Message;
    /** Shows a message and calls back with 1 for the first button, 0 for the last of two or
        a closed box. Empty means the framework's alert box, not modal (a question must not
        hold up the editor or the host), closed with its answer dropped when the browser goes. */
    using MessageFunction = std::function<void (const Message&, std::function<void (int)>)>;
    MessageFunction presentMessage;

    /** Title of the notice about an import that added nothing. */
    static constexpr const char* notImportedTitle = "Preset not imported";
    /** Title of the notice that tells where a folder is that could not be shown. */
    static constexpr const char* folderNotOpenedTitle = "Folder not opened";

    /** Titles of the save-as notices and question. */
    static constexpr const char* replaceTitle = "Replace preset?";
    static constexpr const char* noNameTitle = "No preset name";
    static constexpr const char* notSavedTitle = "Preset not saved";
    /** Title of the notice that a save-as from a folder outside the user folder went into it. */
    static constexpr const char* savedInUserFolderTitle = "Saved in the user folder";
    /** Title of the notice that a chosen preset could not be loaded. */
    static constexpr const char* notLoadedTitle = "Preset not loaded";

    /** Marks a refresh as asked for, shows so in the name and wakes the refresh thread. */
    void requestRefresh();

    /** Shows the selection the refresh thread finished last: the menu, the name, the entry. */
    virtual void updateMenu() = 0;

    /** Shows the current preset's name (or the entry that stands for it) in the drop-down. */
    virtual void updateDisplayedName() = 0;

    const juce::PopupMenu& getActionsMenu() const noexcept { return actionsMenu; }
    int getShownId() const noexcept { return shownId; }
    bool isRefreshThreadRunning() const { return refresher != nullptr && refresher->isThreadRunning(); }

    /** Makes sure a folder exists: a folder without the owner's write bit gets it (only
        that folder, only that bit); a file in its place is moved to a free
        sibling name; then it is created with its parents. False when it does not exist
        afterwards. Nothing is reported. */
    static bool ensureFolder (const juce::File& folder);

    /** Colour ids of the plug-in look: text, body, body while open, frame. */
    enum { textColourId = 100, bodyColourId = 101, openColourId = 102, frameColourId = 103 };

protected:
    /** The model's refresh state and shown-selection flag of this kind of preset. */
    PresetBrowserBase (EditorState& editorState, std::atomic<int>& refreshState, std::atomic<bool>& firstSelectionShown);

    /** Makes the refresh thread's driver (not started: the first asynchronous update that
        finds a refresh requested starts it). */
    void startRefresher (const juce::String& threadName, PresetRefresher::Hooks hooks);

    /** A new browser shows the menu when no refresh is pending, else asks for one. */
    void showMenuOrRefresh();

    /** No refresh asked for or under way (the refresh entry is offered). */
    bool isRefreshIdle() const;

    /** Asks the refresh thread to stop, wakes it and waits for it. A derived browser calls
        it first in its destructor, before its own members go. */
    void stopRefresher();

    /** Frame (inset u, corner 6u, line u) and body (inset 1.5u, corner 5u, lit while open). */
    void paintFrameAndBody (juce::Graphics& g, float u, bool open);

    /** The divider: in theme 3 0x33373f51, otherwise the frame colour. */
    void paintDivider (juce::Graphics& g, juce::Rectangle<float> area);

    /** Shows the message (see presentMessage); the answer is dropped once the browser is gone. */
    void showMessage (const Message& message, std::function<void (int)> onResult);

    /** Asks for a file through chooseFile; the answer (an empty file when cancelled) reaches
        onChosen only while the browser still exists. */
    void askForFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen);

    /** Finishes a save-as with the file the chooser gave. The file written is the one the
        name really becomes (saveAsTarget: safe name, extension, inside root); a name with
        nothing readable is refused with a notice; an existing file is replaced only when
        the user says so; a failed write is reported. A choice outside root (a folder a link
        leads out to, one above, anywhere else) is written at the top of root, and a notice
        says so and where it went. `done` gets whether it was written. */
    void saveChosenFile (const juce::File& chosen, const juce::File& root, const juce::String& extension,
                         std::function<bool (const juce::File&)> write, std::function<void (bool written)> done);

    /** Shows the folder through showFolder; where nothing shows it, says where it is. */
    void revealFolder (const juce::File& folder);

    /** Tells the musician that the file chosen for an import was refused, and why (the
        words describeImportRefusal gives). */
    void reportNotImported (const juce::File& file, const juce::String& reason);

    /** Tells the musician that a preset could not be written to the file (as a save-as
        that fails does). */
    void reportNotSaved (const juce::File& target);

    /** Tells the musician that the chosen preset file could not be read and that nothing
        was changed. */
    void reportNotLoaded (const juce::File& file);

    /** Every press starts the desktop's drag auto-repeat at 300 ms. */
    static void startPressAutoRepeat();

    /** Shows the actions menu against the browser, as wide as the browser, its items
        0.8 times its height; every item carries its own action. */
    void showActionsMenu();

    /** An entry that runs its action once the menu closed, while the browser still exists;
        one in the drop-down marks the change its choice causes there as only a refresh. */
    void addMenuAction (juce::PopupMenu& menu, const juce::String& text, bool enabled, bool fromDropDown,
                        std::function<void()> action);

    /** The actions menu takes the browser's look. */
    void lookAndFeelChanged() override;

    /** Messages asked for before the browser was in a window are shown once it is. */
    void parentHierarchyChanged() override;

    /** A colour by id from the browser or its look. */
    juce::Colour colourOf (int id) const { return findColour (id, true); }

    EditorState& editorState;
    std::atomic<int>& refreshState;
    std::atomic<bool>& firstSelectionShown;
    juce::PopupMenu actionsMenu;
    /** -5 nothing shown yet; -4 the current preset is no entry; otherwise what the kind shows. */
    int shownId = -5;
    /** Set by an action chosen from the drop-down: the change it causes only refreshes. */
    bool ignoreNextChange = false;

private:
    void showActionsMenuNow();
    void chooseWithFileChooser (const FileRequest& request, std::function<void (const juce::File&)> onChosen);

    std::unique_ptr<PresetRefresher> refresher;
    std::unique_ptr<juce::FileChooser> activeChooser;
    // Message boxes this browser shows; closed (their answers dropped) when it goes.
    std::vector<juce::Component::SafePointer<juce::Component>> openMessages;

    /** Whether a box shown now is seen: the browser is inside an editor or on the desktop. */
    bool isInAWindow() const;
    // Asked for while the browser was being built (a notice a restore left before the editor
    // opened), before it was in any window: shown when it is. They can only be tied to the
    // browser itself then.
    struct WaitingMessage
    {
        Message message;
        std::function<void (int)> onResult;
    };
    std::vector<WaitingMessage> waitingMessages;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserBase)
};
