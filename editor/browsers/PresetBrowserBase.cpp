#include "editor/browsers/PresetBrowserBase.h"
#include "editor/shell/EditorMessages.h"
#include "base/ui/AsyncCalls.h"
#include "platform/ChildProcesses.h"
#include "platform/FilePermissions.h"
#include "presets/PresetFiles.h"

//==============================================================================
BrowserDropDown::BrowserDropDown (const juce::String& componentName, bool opens)
    : juce::ComboBox (componentName), opensOnPress (opens)
{
    setWantsKeyboardFocus (false);
    setTextWhenNoChoicesAvailable (refreshingText);
}

BrowserDropDown::~BrowserDropDown()
{
    if (isPopupActive())
        hidePopup();
}

void BrowserDropDown::openPopup (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseDown (e);
}

void BrowserDropDown::reshowPopupIfOpen()
{
    if (! isPopupActive())
        return;

    // The closed popup reports back through a posted call; the new one is posted after it.
    hidePopup();
    QM::callAsyncIfAlive (this, [this] { showPopup(); });
}

void BrowserDropDown::mouseDown (const juce::MouseEvent& e)
{
    if (opensOnPress)
        juce::ComboBox::mouseDown (e);
}

//==============================================================================
namespace BrowserMenus
{
    int countEntriesWithId (const juce::PopupMenu& menu)
    {
        int n = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0)
                ++n;
        return n;
    }

    void addAction (juce::PopupMenu& menu, const juce::String& text, bool enabled, std::function<void()> action)
    {
        menu.addItem (text, enabled, false, std::move (action));
    }

    int countNonSeparators (const juce::PopupMenu& menu)
    {
        int n = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (! it.getItem().isSeparator)
                ++n;
        return n;
    }
}

//==============================================================================
PresetBrowserBase::PresetBrowserBase (EditorState& state, std::atomic<int>& refresh, std::atomic<bool>& firstShown)
    : editorState (state), refreshState (refresh), firstSelectionShown (firstShown)
{
    chooseFile = [this] (const FileRequest& request, std::function<void (const juce::File&)> onChosen)
    {
        chooseWithFileChooser (request, std::move (onChosen));
    };
    showFolder = openInFileManager;
}

void PresetBrowserBase::openInFileManager (const juce::File& folder, std::function<void (bool)> done)
{
    // xdg-open from an argument list, kept and reaped: the framework's revealToUser hands
    // the path to a shell inside double quotes (a "$(...)" in a folder name would run), never
    // collects the child it forks and never learns whether anything opened the folder.
    const bool started = folder.isDirectory()
                         && ZB::ChildProcesses::getInstance().start ({ "xdg-open", folder.getFullPathName() },
                                                                     [done] (int status) { done (status == 0); });
    if (! started)
        done (false);
}

void PresetBrowserBase::revealFolder (const juce::File& folder)
{
    if (! showFolder)
        return;
    juce::Component::SafePointer<PresetBrowserBase> alive (this);
    showFolder (folder, [alive, folder] (bool opened)
    {
        if (opened || alive == nullptr)
            return;
        // Where no program opens folders (or the one there fails), the path is all the
        // musician needs to find it.
        Message notice;
        notice.icon = juce::MessageBoxIconType::InfoIcon;
        notice.title = TRANS (folderNotOpenedTitle);
        notice.text = TRANS ("No program here could show the folder. It is:") + "\n" + folder.getFullPathName();
        alive->showMessage (notice, {});
    });
}

PresetBrowserBase::~PresetBrowserBase()
{
    stopRefresher();
    activeChooser.reset();
    for (auto& box : openMessages)
        delete box.getComponent();
}

void PresetBrowserBase::startRefresher (const juce::String& threadName, PresetRefresher::Hooks hooks)
{
    refresher = std::make_unique<PresetRefresher> (threadName, refreshState, firstSelectionShown, std::move (hooks));
}

void PresetBrowserBase::requestRefresh()
{
    refreshState.exchange (presetRefreshRequested);
    updateDisplayedName();
    if (refresher != nullptr)
        refresher->requestRefresh();
}

void PresetBrowserBase::showMenuOrRefresh()
{
    if (refreshState.load() == presetRefreshIdle)
        updateMenu();
    else
        requestRefresh();
}

bool PresetBrowserBase::isRefreshIdle() const
{
    const int state = refreshState.load();
    return state == presetRefreshIdle || state == presetRefreshFinished;
}

void PresetBrowserBase::stopRefresher()
{
    // The refresher's destructor asks the thread to exit, wakes it and waits; the scan
    // checks the request at every folder entry.
    refresher.reset();
}

void PresetBrowserBase::paintFrameAndBody (juce::Graphics& g, float u, bool open)
{
    const auto bounds = getLocalBounds().toFloat();
    auto inset = [&] (float by)
    {
        return juce::Rectangle<float> (bounds.getX() + by, bounds.getY() + by,
                                       juce::jmax (0.0f, bounds.getWidth() - 2.0f * by),
                                       juce::jmax (0.0f, bounds.getHeight() - 2.0f * by));
    };

    g.setColour (colourOf (frameColourId));
    g.drawRoundedRectangle (inset (u), 6.0f * u, u);

    g.setColour (colourOf (open ? openColourId : bodyColourId));
    g.fillRoundedRectangle (inset (1.5f * u), 5.0f * u);
}

void PresetBrowserBase::paintDivider (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (editorState.theme == 3 ? juce::Colour (0x33373f51) : colourOf (frameColourId));
    g.fillRect (area);
}

void PresetBrowserBase::startPressAutoRepeat()
{
    juce::Desktop::getInstance().beginDragAutoRepeat (300);
}

void PresetBrowserBase::showActionsMenu()
{
    // Shown after the press that asks for it has been handled, as a combo box shows its list.
    QM::callAsyncIfAlive (this, [this] { showActionsMenuNow(); });
}

void PresetBrowserBase::addMenuAction (juce::PopupMenu& menu, const juce::String& text, bool enabled, bool fromDropDown,
                                       std::function<void()> action)
{
    // Chosen entries run a moment after the menu closed; the browser may be gone by then.
    juce::Component::SafePointer<PresetBrowserBase> alive (this);
    BrowserMenus::addAction (menu, text, enabled, [alive, fromDropDown, action = std::move (action)]
    {
        if (alive == nullptr)
            return;
        if (fromDropDown)
            alive->ignoreNextChange = true;
        action();
    });
}

void PresetBrowserBase::showActionsMenuNow()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (0)
                             .withInitiallySelectedItem (0)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight ((int) (0.8 * getHeight()));
    actionsMenu.showMenuAsync (options);
}

void PresetBrowserBase::lookAndFeelChanged()
{
    actionsMenu.setLookAndFeel (&getLookAndFeel());
}

bool PresetBrowserBase::ensureFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    if (folder.isDirectory())
    {
        // Adds the owner's write bit to this folder when it lacks it (also when the process
        // could write anyway); group, others and the folders around it stay as they are.
        ZB::makeWritableByOwner (folder, false);
        return true;
    }

    if (folder.existsAsFile())
        folder.moveFileTo (folder.getNonexistentSibling (true));

    return folder.createDirectory().wasOk() && folder.isDirectory();
}

void PresetBrowserBase::chooseWithFileChooser (const FileRequest& request, std::function<void (const juce::File&)> onChosen)
{
    activeChooser = std::make_unique<juce::FileChooser> (request.title, request.startFolder, request.pattern, true);

    int flags = juce::FileBrowserComponent::canSelectFiles;
    flags |= request.saving ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting)
                            : juce::FileBrowserComponent::openMode;

    juce::Component::SafePointer<PresetBrowserBase> alive (this);
    auto* launched = activeChooser.get();
    activeChooser->launchAsync (flags, [alive, launched, onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
    {
        if (alive == nullptr)
            return;
        const auto result = chooser.getResult();
        // The chooser stays alive until its call back returns; let it go afterwards.
        QM::callAsyncIfAlive (alive.getComponent(), [alive, launched]
        {
            if (alive->activeChooser.get() == launched)
                alive->activeChooser.reset();
        });
        if (onChosen)
            onChosen (result);
    });
}

bool PresetBrowserBase::isInAWindow() const
{
    return findParentComponentOfClass<juce::AudioProcessorEditor>() != nullptr || getTopLevelComponent()->isOnDesktop();
}

void PresetBrowserBase::parentHierarchyChanged()
{
    if (waitingMessages.empty() || ! isInAWindow())
        return;

    // After the change that put the browser in the window has ended: the editor that holds it
    // may still be in the making, without its size.
    QM::callAsyncIfAlive (this, [this]
    {
        if (! isInAWindow())
            return;
        for (auto& waiting : std::exchange (waitingMessages, {}))
            showMessage (waiting.message, std::move (waiting.onResult));
    });
}

void PresetBrowserBase::showMessage (const Message& message, std::function<void (int)> onResult)
{
    // A box shown now would be placed inside this browser alone, too small to be seen.
    if (! presentMessage && ! isInAWindow())
    {
        waitingMessages.push_back ({ message, std::move (onResult) });
        return;
    }

    juce::Component::SafePointer<PresetBrowserBase> alive (this);
    auto guarded = [alive, onResult = std::move (onResult)] (int result)
    {
        if (alive != nullptr && onResult)
            onResult (result);
    };

    if (presentMessage)
    {
        presentMessage (message, std::move (guarded));
        return;
    }

    if (auto* box = EditorMessages::show (message, *this, std::move (guarded)))
    {
        openMessages.erase (std::remove (openMessages.begin(), openMessages.end(), nullptr), openMessages.end());
        openMessages.push_back (box);
    }
}

void PresetBrowserBase::askForFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen)
{
    juce::Component::SafePointer<PresetBrowserBase> alive (this);
    chooseFile (request, [alive, onChosen = std::move (onChosen)] (const juce::File& file)
    {
        if (alive != nullptr)
            onChosen (file);
    });
}

void PresetBrowserBase::reportNotImported (const juce::File& file, const juce::String& reason)
{
    Message notice;
    notice.icon = juce::MessageBoxIconType::WarningIcon;
    notice.title = TRANS (notImportedTitle);
    notice.text = TRANS ("The file ") + "\"" + file.getFileName() + "\" " + TRANS ("was not imported: ") + reason
                  + ". " + TRANS ("Nothing was changed.");
    showMessage (notice, {});
}

void PresetBrowserBase::reportNotSaved (const juce::File& target)
{
    Message notice;
    notice.icon = juce::MessageBoxIconType::WarningIcon;
    notice.title = TRANS (notSavedTitle);
    notice.text = TRANS ("The preset could not be written to") + "\n" + target.getFullPathName();
    showMessage (notice, {});
}

void PresetBrowserBase::reportNotLoaded (const juce::File& file)
{
    Message notice;
    notice.icon = juce::MessageBoxIconType::WarningIcon;
    notice.title = TRANS (notLoadedTitle);
    notice.text = TRANS ("The preset could not be read from") + "\n" + file.getFullPathName() + "\n"
                + TRANS ("Nothing was changed.");
    showMessage (notice, {});
}

void PresetBrowserBase::saveChosenFile (const juce::File& chosen, const juce::File& root, const juce::String& extension,
                                        std::function<bool (const juce::File&)> write, std::function<void (bool)> done)
{
    auto finish = [done] (bool written) { if (done) done (written); };

    // The chooser's own overwrite warning saw the name as typed, before the extension
    // and the clean-up: the question is asked here about the file really written.
    bool inChosenFolder = false;
    const auto target = ZB::Presets::saveAsTarget (chosen, root, extension, &inChosenFolder);
    if (! target)
    {
        Message notice;
        notice.icon = juce::MessageBoxIconType::WarningIcon;
        notice.title = TRANS (noNameTitle);
        notice.text = TRANS ("A preset name needs at least one letter, digit or sign other than spaces and dots. Nothing was saved.");
        showMessage (notice, {});
        finish (false);
        return;
    }

    // The chooser lets the musician open any folder; presets live in the user folder, where
    // the browser lists them, so a choice outside it is not followed, and not in silence.
    auto writeNow = [this, target = *target, write, finish] (bool tellWhere)
    {
        const bool written = write (target);
        if (! written)
            reportNotSaved (target);
        else if (tellWhere)
        {
            Message notice;
            notice.icon = juce::MessageBoxIconType::InfoIcon;
            notice.title = TRANS (savedInUserFolderTitle);
            notice.text = TRANS ("Presets are saved in the user folder, where the browser lists them, "
                                 "not in the folder chosen.")
                        + "\n" + TRANS ("This one was saved as:") + "\n" + target.getFullPathName();
            showMessage (notice, {});
        }
        finish (written);
    };

    if (! target->exists())
    {
        writeNow (! inChosenFolder);
        return;
    }

    Message question;
    question.icon = juce::MessageBoxIconType::QuestionIcon;
    question.title = TRANS (replaceTitle);
    question.text = inChosenFolder
                        ? TRANS ("A preset named \"") + ZB::Presets::presetStem (*target) + TRANS ("\" already exists. Replace it?")
                        : TRANS ("Presets are saved in the user folder, not in the folder chosen.") + "\n"
                              + TRANS ("A preset named \"") + ZB::Presets::presetStem (*target) + TRANS ("\" already exists there:") + "\n"
                              + target->getFullPathName() + "\n" + TRANS ("Replace it?");
    question.buttons = { TRANS ("Replace"), TRANS ("Cancel") };
    showMessage (question, [writeNow, finish] (int answer)
    {
        // The question has said where the preset goes.
        if (answer == 1)
            writeNow (false);
        else
            finish (false);
    });
}
