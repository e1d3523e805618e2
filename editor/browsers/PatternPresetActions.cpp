// The pattern-preset browser's menus, the shown name, a chosen preset and the preset actions.
#include "editor/browsers/VarnPresetSelComp.h"
#include "engine/ProcessorModel.h"
#include "platform/FileNames.h"
#include "platform/FolderWalk.h"
#include "presets/Favourites.h"
#include "presets/ImportRefusal.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTexts.h"

namespace
{
    juce::String presetPattern()
    {
        return juce::String ("*.") + VarnelPreset::extension;
    }
}

void VarnPresetSelComp::addActionEntries (juce::PopupMenu& menu, bool fromDropDown)
{
    // An action runs only while the browser exists (addMenuAction), so it may use `this`.
    const bool refreshIdle = isRefreshIdle();

    menu.addSeparator();
    addMenuAction (menu, initText, true, fromDropDown, [this]
    {
        editorState.beforePatternReplaced();
        initPreset();
        requestRefresh();
        editorState.patternReplaced();
    });
    menu.addSeparator();
    addMenuAction (menu, refreshIdle ? refreshText : BrowserDropDown::refreshingText, refreshIdle, fromDropDown,
                   [this] { requestRefresh(); });
    menu.addSeparator();
    addMenuAction (menu, openFolderText, true, fromDropDown, [this]
    {
        ensureUserFolder();
        revealFolder (userFolder);
    });
    addMenuAction (menu, saveText, ! preset.isWriteProtected(), fromDropDown, [this]
    {
        savePreset();
        updateMenu();
    });
    addMenuAction (menu, saveAsText, true, fromDropDown, [this]
    {
        juce::Component::SafePointer<VarnPresetSelComp> still (this);
        saveAsNewPreset ([still] { if (still != nullptr) still->requestRefresh(); });
    });
    addMenuAction (menu, importText, true, fromDropDown, [this]
    {
        juce::Component::SafePointer<VarnPresetSelComp> still (this);
        importPreset ([still] { if (still != nullptr) still->requestRefresh(); });
    });
    menu.addSeparator();
}

void VarnPresetSelComp::buildActionsMenu()
{
    actionsMenu.clear();
    addActionEntries (actionsMenu, false);
    actionCount = BrowserMenus::countNonSeparators (actionsMenu);
}

void VarnPresetSelComp::rebuildMenu (PresetSelection& selection)
{
    using namespace ZB::Presets;

    buildActionsMenu();
    presetMenu.clear (juce::dontSendNotification);
    auto& root = *presetMenu.getRootMenu();

    for (juce::PopupMenu::MenuItemIterator it (selection.menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text == Texts::factoryLabel)
        {
            // The factory presets and their folders appear at the top level.
            if (item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu, false); sub.next();)
                    root.addItem (juce::PopupMenu::Item (sub.getItem()));
        }
        else if (item.text == Texts::userLabel)
        {
            root.addSeparator();
            root.addItem (juce::PopupMenu::Item (item));
        }
        else
        {
            root.addItem (juce::PopupMenu::Item (item));
        }
    }

    addActionEntries (root, true);
    updateDisplayedName();
    presetMenu.repaint();
    repaint();
}

void VarnPresetSelComp::updateDisplayedName()
{
    const juce::String defaultName (ZB::Presets::Texts::defaultName);
    auto text = preset.getName();
    if (preset.isModified() && ! text.endsWithChar ('*'))
        text << "*";

    if (shownId == -4)
    {
        if (text != defaultName && text != defaultName + "*")
            text = "!" + text;
        presetMenu.setText (text, juce::dontSendNotification);
    }
    else if (shownId == -5)
    {
        presetMenu.setText (text, juce::dontSendNotification);
    }
    else
    {
        presetMenu.setSelectedId (shownId, juce::dontSendNotification);
    }
    presetMenu.repaint();

    // The star follows the preset shown, as the name does, whatever made it the current one.
    const bool wasInFavourites = inFavourites;
    syncFavouriteFlag();
    if (inFavourites != wasInFavourites)
        repaint();
}

void VarnPresetSelComp::applyLoadedPattern (bool dropSelection)
{
    // The loaded pattern keeps its dynamics: its velocities carry that amount, and the
    // slider must be able to take it out again.
    auto& model = *editorState.model;
    if (dropSelection)
    {
        const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
        auto& pattern = *editorState.pattern;
        if (pattern.selectedStep != -1)
        {
            pattern.selectedStep = -1;
            model.sequenceTabShown.exchange (true);
        }
    }
    editorState.patternReplaced();
}

void VarnPresetSelComp::selectChosenPreset()
{
    if (ignoreNextChange)
    {
        ignoreNextChange = false;
    }
    else
    {
        auto& shown = getShownSelection();
        const int n = presetMenu.getSelectedId();
        if (n >= 1 && n <= shown.nextId)
        {
            editorState.beforePatternReplaced();
            if (shown.selectPreset (n))
                applyLoadedPattern (true);
            else if (const auto description = shown.findDescription (n))
                reportNotLoaded (juce::File (description->file));
        }
    }

    updateMenu();
}

void VarnPresetSelComp::initPreset()
{
    preset.setName (ZB::Presets::Texts::defaultName);
    preset.setCurrentFile ({});
    if (preset.isModified())
        preset.setModified (false);
    resetSequence();
    inFavourites = false;
    repaint();
}

void VarnPresetSelComp::resetSequence()
{
    auto& model = *editorState.model;
    {
        const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
        auto& pattern = *editorState.pattern;
        for (auto& step : pattern.steps)
            step.reset();
        pattern.globalGate = 50;
        pattern.globalSwing = 0;
        pattern.selectedStep = -1;
        pattern.noOfBarsIdx = 0;
    }

    // Through each parameter's range, host and listeners told, no gesture; only on a change.
    auto& p = model.parameters;
    if (juce::roundToInt ((float) p.globalTranspose->get()) != 0)
        p.globalTranspose.set (0);
    if (juce::roundToInt ((float) p.globalVelocity->get()) != 75)
        p.globalVelocity.set (75);
    model.sequenceTabShown.exchange (true);
    if (p.arp->get())
        p.arp.set (false);
    editorState.chooseModeOfAction (dawMode);
}

void VarnPresetSelComp::savePreset()
{
    const auto current = currentFileOrNone();
    // A factory preset, or another's reached through a link, is never saved over, even
    // when asked to without the menu.
    if (preset.isWriteProtected() || ! current.existsAsFile() || ZB::Presets::presetStem (current) != preset.getName())
    {
        saveAsNewPreset();
        return;
    }

    const auto description = ZB::Presets::Description::fromFile (current);
    if (! description || ! preset.accepts (*description))
        return;

    // A favourite is a copy: saving it saves the preset it was starred from, and the copy
    // follows, so that removing the star later loses nothing. When that preset cannot be
    // told (or is factory content, or another's through a link), the musician is asked
    // where to save.
    const auto target = ZB::isInsideFolder (current, favouritesFolder) ? originalOf (current) : current;
    if (target == juce::File() || preset.isWriteProtectedFile (target))
    {
        saveAsNewPreset();
        return;
    }

    if (! writePreset (target))
        reportNotSaved (target);
}

bool VarnPresetSelComp::writePreset (const juce::File& file)
{
    if (! preset.saveAs (file))
        return false;
    ZB::Presets::Favourites::follow (file, favouritesFolder, userFolder);
    editorState.patternSaved();
    return true;
}

void VarnPresetSelComp::saveAsNewPreset (std::function<void()> afterwards)
{
    ensureUserFolder();

    askForFile ({ saveAsText, userFolder, presetPattern(), true }, [this, afterwards = std::move (afterwards)] (const juce::File& chosen)
    {
        if (chosen == juce::File())
        {
            if (afterwards)
                afterwards();
            return;
        }
        juce::Component::SafePointer<VarnPresetSelComp> alive (this);
        saveChosenFile (chosen, userFolder, VarnelPreset::extension,
                        [alive] (const juce::File& file) { return alive != nullptr && alive->writePreset (file); },
                        [afterwards] (bool) { if (afterwards) afterwards(); });
    });
}

void VarnPresetSelComp::importPreset (std::function<void()> afterwards)
{
    ensureUserFolder();

    askForFile ({ importText, userFolder, presetPattern(), false }, [this, afterwards = std::move (afterwards)] (const juce::File& chosen)
    {
        // A missing, unreadable, foreign or too old file changes nothing; the musician is
        // told which file was refused and why.
        const auto description = ZB::Presets::Description::fromFile (chosen);
        bool imported = false;
        if (description && preset.accepts (*description))
        {
            editorState.beforePatternReplaced();
            if (preset.loadPresetFile (chosen))
            {
                // Loaded but not kept in the user folder (a full disk) is no import either.
                if (! saveIntoUserFolder())
                    reportNotSaved (userFolder);
                editorState.patternReplaced();
                imported = true;
            }
        }
        if (! imported && chosen != juce::File())
            reportNotImported (chosen, ZB::Presets::describeImportRefusal (preset, chosen, "pattern preset"));

        if (afterwards)
            afterwards();
    });
}

bool VarnPresetSelComp::saveIntoUserFolder()
{
    // One legal file-name component, then "(k)" while taken, then the extension.
    return preset.saveIntoFolder (userFolder).has_value();
}

juce::File VarnPresetSelComp::getTargetFile() const
{
    if (userFolder == juce::File())
        return {};
    const auto name = ZB::safeFileName (preset.getName(), ZB::Presets::Texts::defaultName);
    return ZB::Presets::presetTargetFile (userFolder, name, VarnelPreset::extension);
}

juce::File VarnPresetSelComp::findPresetFiles() const
{
    if (! factoryFolder.isDirectory())
        return {};

    // The exact file name, never a wildcard pattern made from the preset's name.
    const auto wanted = preset.getName() + "." + VarnelPreset::extension;
    juce::File found;
    ZB::forEachFileBelow (factoryFolder, [&] (const juce::File& file)
    {
        if (file.getFileName() != wanted)
            return true;
        found = file;
        return false;
    });
    return found;
}
