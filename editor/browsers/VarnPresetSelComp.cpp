/*
 * Runs the pattern-preset bar, where a press is turned into a zone by its x position and then
 * stars the preset, opens the list or steps to a neighbour. Stepping changes the drop-down's
 * selected id, so arrows and list share one path through onChange to selectChosenPreset. The menu
 * holds the presets first and the actionCount action entries last. A refresher started in the
 * constructor reports back through hooks that rebuild the menu from the selection on show.
 * Favourites are copies in a folder of their own, and inFavourites remembers for paint whether the
 * current preset is starred.
 */
#include "editor/browsers/VarnPresetSelComp.h"
#include "editor/shell/SelectorLook.h"
#include "editor/shell/ThemeColours.h"
#include "engine/ProcessorModel.h"
#include "platform/FileNames.h"
#include "presets/Favourites.h"
#include "presets/PresetTexts.h"
#include "base/ui/PathStretch.h"

namespace
{
    // Icon outlines (SVG path data); each is stretched onto its box.
    const char* const previousPathData = "M 8 0 L 8 8 L 0 4 Z";
    const char* const nextPathData = "M 0 0 L 8 4 L 0 8 Z";
    const char* const favouritePathData =
        "M 5 0 L 6.18 3.38 L 10 3.45 L 6.9 5.6 L 8.09 9 L 5 6.9 L 1.91 9 L 3.1 5.6 L 0 3.45 L 3.82 3.38 Z";

    const char* const browserName = "Pattern Presets";
    const char* const helpText = "^1Pattern presets^2 - click the name for the list, the arrows step, the star marks "
                                 "a favourite; right-click for the actions.";

    juce::Path parsed (const char* data)
    {
        return juce::Drawable::parseSVGPath (data);
    }

    // Gives an empty File unless the stored path is absolute, because juce::File expects a full
    // path and would otherwise resolve it against the working directory.
    juce::File rootFolder (const ZB::Presets::Base& preset, const char* label)
    {
        auto folders = preset.getRootFolders();
        const auto path = ZB::Presets::findOrAddRootFolder (folders, label);
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
}

//==============================================================================
PresetMenu::PresetMenu (const int* count, const PresetSelectorMeasures& m)
    : BrowserDropDown ("PresetMenu", false), actionCount (count), measures (m)
{
}

// The replacement must come before the capitals, since the default name is matched with its case.
// It works inside a longer text too, so a changed default preset keeps its "*" after "INIT
// PRESET".
juce::String PresetMenu::displayText (const juce::String& text)
{
    return text.replace (ZB::Presets::Texts::defaultName, "Init Preset").toUpperCase();
}

juce::Rectangle<float> PresetMenu::nameBox() const
{
    const float w = (float) getWidth();
    // Vertical measures are multiplied by the width as well, so the box keeps its proportions
    // whatever height the component gets.
    return { measures.nameBox.getX() * w, measures.nameBox.getY() * w, measures.nameBox.getWidth() * w,
             measures.nameBox.getHeight() * w };
}

juce::Font PresetMenu::nameFont() const
{
    return SelectorLook::regularFont (measures.nameFontHeight * (float) getWidth());
}

// Drops one character at a time until name, dots and mark fit together. If not even the dots and
// the mark fit, the loop ends on an empty name and the result is still wider than the box.
juce::String PresetMenu::fitWithMark (const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // The name gives way, never the mark after it: "BASS TRIPLET SHU...*".
    const juce::String ellipsis ("...");
    const auto mark = text.endsWithChar ('*') ? juce::String ("*") : juce::String();
    auto name = text.dropLastCharacters (mark.length());
    // The name is measured without trailing spaces because the result is trimmed the same way; a
    // cut after "BASS " gives "BASS..." and not "BASS ...".
    while (name.isNotEmpty() && font.getStringWidthFloat (name.trimEnd() + ellipsis + mark) > width)
        name = name.dropLastCharacters (1);
    return name.trimEnd() + ellipsis + mark;
}

juce::String PresetMenu::getDrawnLine() const
{
    return fitWithMark (displayText (getText()), nameFont(), nameBox().getWidth());
}

void PresetMenu::paint (juce::Graphics& g)
{
    // The true lets the lookup go on to the parent components, so a colour set on the browser also
    // reaches this child.
    g.setColour (findColour (PresetBrowserBase::textColourId, true));
    g.setFont (nameFont());
    // Already fitted: the framework's own shortening would cut the mark off with the name.
    g.drawText (getDrawnLine(), nameBox(), juce::Justification::centred, false);
}

//==============================================================================
VarnPresetSelComp::VarnPresetSelComp (EditorState& state, const PresetSelectorMeasures& m)
    : PresetBrowserBase (state, state.model->patternRefreshState, state.model->patternSelectionActive),
      measures (m),
      preset (state.model->patternPreset),
      firstSelection (state.model->patternSelections[0]),
      secondSelection (state.model->patternSelections[1]),
      presetMenu (&actionCount, m),
      previousIcon (parsed (previousPathData)),
      nextIcon (parsed (nextPathData)),
      favouriteIcon (parsed (favouritePathData)),
      userFolder (rootFolder (preset, ZB::Presets::Texts::userLabel)),
      factoryFolder (rootFolder (preset, ZB::Presets::Texts::factoryLabel)),
      favouritesFolder (rootFolder (preset, ZB::Presets::Texts::favouritesLabel)),
      changeWatcher (preset.getInfo().changeCounter, [this] (const int&) { requestRefresh(); }),
      diceWatcher (state.diceRollCounter, [this] (const int&) { onDiceRolled(); })
{
    presetMenu.onChange = [this] { selectChosenPreset(); };

    // The hooks capture this and use the folders and selections, which the initialiser list has
    // already set up; they must be complete before startRefresher takes them over.
    PresetRefresher::Hooks hooks = makeSelectionHooks (firstSelection, secondSelection);
    hooks.onUpdate = [this] { ensureUserFolder(); };
    hooks.onRefreshRequested = [this] { rebuildMenu (getShownSelection()); };
    hooks.onSwapped = [this]
    {
        // The selection just swapped in has to mark the current file first, because updateMenu
        // reads selectedId from it.
        getShownSelection().markCurrentFile();
        updateMenu();
    };
    startRefresher (threadName, std::move (hooks));

    setName (browserName);
    setHelpText (helpText);

    addAndMakeVisible (presetMenu);
    // The drop-down covers the whole bar and would otherwise keep the presses to itself; listening
    // to it brings them to mouseDown here.
    presetMenu.addMouseListener (this, false);

    showMenuOrRefresh();
}

VarnPresetSelComp::~VarnPresetSelComp()
{
    // The thread first: it must not scan while the members below go.
    stopRefresher();
    // Cuts the links made in the constructor, so that the drop-down cannot call back into a
    // browser that is being destroyed.
    presetMenu.removeMouseListener (this);
    presetMenu.onChange = nullptr;
}

// Ask for it again at each use and do not keep the reference: after a swap the other of the two
// selections is the one on show.
PresetSelection& VarnPresetSelComp::getShownSelection() noexcept
{
    return firstSelectionShown.load() ? firstSelection : secondSelection;
}

void VarnPresetSelComp::updateMenu()
{
    // The id and the menu come from the same selection, and an open popup is shown again last so
    // that it lists the rebuilt entries.
    shownId = getShownSelection().selectedId;
    rebuildMenu (getShownSelection());
    presetMenu.reshowPopupIfOpen();
}

juce::String VarnPresetSelComp::currentFileName() const
{
    const auto path = preset.getCurrentFile();
    if (path.isEmpty())
        return {};
    if (juce::File::isAbsolutePath (path))
        return juce::File (path).getFileName();
    // A relative path is reduced to the text after its last slash: "Beats/Shuffle" gives
    // "Shuffle", and a path without a slash is returned whole.
    return path.fromLastOccurrenceOf ("/", false, false);
}

// Works out inFavourites anew from the folder's content and overwrites the old value on both
// paths. It does not ask for a repaint.
void VarnPresetSelComp::syncFavouriteFlag()
{
    ensureFavouritesFolder();

    // A copy is found by the file it was starred from: its own name may be the one stored in
    // the preset, and a copy of the same name may stand for another preset of that name.
    if (const auto current = currentFileOrNone(); current != juce::File())
    {
        inFavourites = ZB::Presets::Favourites::isStarred (current, favouritesFolder);
        return;
    }

    // Without an absolute path the name is all there is to go by, so a file directly in the
    // favourites folder with exactly this name counts as the star.
    const auto name = currentFileName();
    bool found = false;
    if (name.isNotEmpty() && favouritesFolder.isDirectory())
        for (const auto& file : favouritesFolder.findChildFiles (juce::File::findFiles, false, "*"))
            if (file.getFileName() == name)   // the name itself, never a wildcard pattern
                found = true;
    inFavourites = found;
}

bool VarnPresetSelComp::ensureFavouritesFolder()
{
    return ensureFolder (favouritesFolder);
}

bool VarnPresetSelComp::ensureUserFolder()
{
    return ensureFolder (userFolder);
}

void VarnPresetSelComp::toggleFavourite()
{
    // Starring copies a file. The untouched default preset is therefore ignored, and a changed one
    // has to be saved under a name before it can be starred.
    const bool isDefault = preset.getName() == ZB::Presets::Texts::defaultName;
    if (isDefault && ! preset.isModified())
        return;

    if (isDefault)
    {
        // Starred only once it was saved: a cancelled or refused save leaves it as it was.
        juce::Component::SafePointer<VarnPresetSelComp> alive (this);
        // The callback runs once the chooser has closed, when this component may already be gone;
        // the SafePointer is null by then.
        saveAsNewPreset ([alive]
        {
            if (alive != nullptr && ! alive->preset.isModified())
                alive->finishFavouriteToggle();
        });
        return;
    }

    finishFavouriteToggle();
}

juce::File VarnPresetSelComp::currentFileOrNone() const
{
    // Not isAbsolutePath: it takes a path starting with '~' for one in a home folder.
    const auto path = preset.getCurrentFile();
    return path.startsWithChar ('/') ? juce::File (path) : juce::File();
}

juce::File VarnPresetSelComp::originalOf (const juce::File& favourite) const
{
    namespace Favourites = ZB::Presets::Favourites;
    // The file it was starred from; for a copy without a record, the only user file of
    // its name. When several have that name nobody can tell which one it was: none.
    if (const auto origin = Favourites::originOf (favourite, userFolder); origin != juce::File())
        return origin;
    if (Favourites::findNamed (userFolder, favourite.getFileName()).size() > 1)
        return {};
    // Reached when at most one user file has the name. Neither result is tested for existence
    // here.
    if (preset.isReadOnly())
        return findPresetFiles();
    return ZB::childOf (userFolder, favourite.getFileName());
}

void VarnPresetSelComp::finishFavouriteToggle()
{
    namespace Favourites = ZB::Presets::Favourites;
    // Name and file are read before anything changes, since setCurrentFile below may point the
    // preset elsewhere.
    const auto name = currentFileName();
    const auto current = currentFileOrNone();
    ensureFavouritesFolder();

    if (inFavourites)
    {
        // The copy is looked up by the file it was starred from, or by name when the preset has no
        // absolute path; with neither, it stays an empty File.
        const auto copy = current != juce::File() ? Favourites::copyOf (current, favouritesFolder)
                        : name.isNotEmpty() ? ZB::childOf (favouritesFolder, name) : juce::File();
        // Two empty Files compare equal, so without the first test a preset with no file and no
        // copy would pass for a favourite copy.
        const bool currentIsCopy = copy != juce::File() && current == copy;
        const auto original = currentIsCopy ? originalOf (copy) : current;
        const auto kept = Favourites::remove (copy, original, userFolder);
        inFavourites = false;

        if (currentIsCopy || ! current.existsAsFile())
        {
            // The preset would be left pointing at a file that is gone, so it is moved to the file
            // that remove kept, else to the one found for a read-only preset, else to the save
            // target.
            restoredFile = kept.existsAsFile() ? kept : preset.isReadOnly() ? findPresetFiles() : getTargetFile();
            preset.setCurrentFile (restoredFile == juce::File() ? juce::String() : restoredFile.getFullPathName());
        }
    }
    else
    {
        // Only a regular preset file is copied: a state may name any path (a device, a pipe).
        inFavourites = name.isNotEmpty() && Favourites::add (current, favouritesFolder, userFolder);
    }

    // The star changes at once, while the list needs a rescan because the favourites folder may
    // have gained or lost a file.
    repaint();
    requestRefresh();
}

void VarnPresetSelComp::stepPreset (bool forward)
{
    const int n = presetMenu.getNumItems();
    // Steps stay among the presets. With 10 items and 4 actions p is 6: forward from 5 wraps to 0
    // and back from 0 wraps to 5. With nothing selected the index is -1, so forward takes the
    // first preset and back the last.
    const int p = n - actionCount;
    const int i = presetMenu.getSelectedItemIndex();

    if (p > 0)
    {
        int target;
        if (forward)
            target = i < p - 1 ? i + 1 : 0;
        else
            target = i <= 0 ? p - 1 : i - 1;

        // The synchronous notification runs onChange, and so selectChosenPreset, before this call
        // returns.
        presetMenu.setSelectedId (presetMenu.getItemId (target), juce::sendNotificationSync);
    }

    // Set even when there is no preset to step to, so the arrow still lights under the press;
    // mouseUp puts it out.
    pressedArrow = forward ? 2 : 1;
    repaint();
}

void VarnPresetSelComp::selectPrevious() { stepPreset (false); }
void VarnPresetSelComp::selectNext() { stepPreset (true); }

void VarnPresetSelComp::mouseDown (const juce::MouseEvent& event)
{
    startPressAutoRepeat();

    // The event may come from the drop-down this component listens to, so its position is
    // converted before it is compared with the zones.
    const auto e = event.getEventRelativeTo (this);
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        showActionsMenu();
        return;
    }

    const float x = (float) juce::roundToInt (e.position.x);
    switch (measures.zoneAt (x, (float) getWidth()))
    {
        case PresetSelectorMeasures::Zone::favourite: toggleFavourite(); break;
        case PresetSelectorMeasures::Zone::menu:      presetMenu.openPopup (event.getEventRelativeTo (&presetMenu)); break;
        case PresetSelectorMeasures::Zone::previous:  selectPrevious(); break;
        case PresetSelectorMeasures::Zone::next:      selectNext(); break;
    }
}

void VarnPresetSelComp::mouseUp (const juce::MouseEvent&)
{
    if (pressedArrow != 0)
    {
        pressedArrow = 0;
        repaint();
    }
}

void VarnPresetSelComp::resized()
{
    // nameBox takes fractions of the drop-down's width and zoneAt gets the browser's, so equal
    // bounds keep the drawn name and the press zones on one scale.
    presetMenu.setBounds (getLocalBounds());
}

void VarnPresetSelComp::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    // The inset also serves as the vertical unit: the arrows and the star start 8 insets from the
    // top.
    const float u = measures.inset * w;

    paintFrameAndBody (g, u, presetMenu.isPopupActive());
    paintDivider (g, { measures.dividerX * w, u, u, measures.dividerHeight * w });

    auto fillIcon = [&] (const juce::Path& path, juce::Rectangle<float> box)
    {
        if (path.isEmpty() || g.getClipBounds().isEmpty())
            return;
        g.fillPath (path, QM::stretchOnto (path, box));
    };

    const float arrow = measures.arrowWidth * w;
    g.setColour (colourOf (pressedArrow == 1 ? openColourId : textColourId));
    fillIcon (previousIcon, { measures.leftArrowX * w, 8.0f * u, arrow, arrow });
    g.setColour (colourOf (pressedArrow == 2 ? openColourId : textColourId));
    fillIcon (nextIcon, { measures.rightArrowX * w, 8.0f * u, arrow, arrow });

    if (favouriteIcon.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const int theme = editorState.theme;
    // A copy is stretched, so favouriteIcon keeps its original outline for the next paint.
    // Stretching before stroking also leaves the line u wide instead of scaling it with the icon.
    auto icon = favouriteIcon;
    icon.applyTransform (QM::stretchOnto (favouriteIcon, { measures.fileIconX * w, 8.0f * u,
                                                   measures.fileIconWidth * w, measures.fileIconHeight * w }));
    const juce::PathStrokeType stroke (u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    if (inFavourites)
    {
        g.setColour (juce::Colour (0x80373f51));
        g.strokePath (icon, stroke);
        // The fill comes after the outline and covers its inner half. A theme without a colour of
        // its own gets transparent black, which draws nothing.
        g.setColour (ThemeColours::byTheme (theme, 0x80ff0303, 0xffc13838, 0xffc13838).value_or (juce::Colours::transparentBlack));
        g.fillPath (icon);
    }
    else
    {
        g.setColour (ThemeColours::byTheme (theme, 0xff2c5474, 0xff9ca4c2, 0xff8e4e2c).value_or (juce::Colours::transparentBlack));
        g.strokePath (icon, stroke);
    }
}
