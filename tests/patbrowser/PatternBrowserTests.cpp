/*
 * Drives the preset browser through a rig that holds factory, user and favourites folders, a
 * preset, a pattern and a scripted file chooser, and checks what the browser shows, loads and
 * writes. The usual path is to write preset files, open the browser with a finished scan, choose
 * an entry by name, then act and compare texts, flags and files. Order matters: a file written
 * after the scan has no entry until a rescan. Most tests walk a table of cases; where the rows
 * share one rig, each row must first put back the state it depends on.
 */
#include "BrowserRig.h"
#include "editor/shell/SelectorLook.h"
#include <sys/stat.h>

using namespace BrowserTest;

namespace
{
    /** Factory presets F1, F2 (read-only) and user presets A, B, C. */
    void writeBasicPresets (Rig& rig)
    {
        writePreset (rig.factory.getChildFile (presetFile ("F1")), "F1", true);
        writePreset (rig.factory.getChildFile (presetFile ("F2")), "F2", true);
        for (auto name : { "A", "B", "C" })
            writePreset (rig.user.getChildFile (presetFile (name)), name);
    }

    // Flattens a menu into strings so that a whole menu can be compared in one line. A separator
    // becomes "--", an entry with id -1 gets "#a" and a disabled one "#off", in that order, so a
    // disabled action reads "Save#a#off". Without recursive, a sub-menu counts as one entry under
    // its own title.
    juce::StringArray entryTexts (const juce::PopupMenu& menu, bool recursive)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu, recursive); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? juce::String ("--")
                                        : item.text + (item.itemID == -1 ? "#a" : "") + (item.isEnabled ? "" : "#off"));
        }
        return texts;
    }
}

//==============================================================================
// Press zones: favourite up to its limit, the menu up to its limit, then previous, and next
// from its limit on; the instrument at 224 and 448, the MIDI-effect edition at 250 and 500.
TEST (PatternBrowser, pressZonesAtTheirLimits)
{
    enum Effect { favourite, menu, previous, next };
    struct Case { bool midiEffect; int width; float x; Effect effect; };
    // Each limit is tested from both sides. Doubling the width doubles the limit: 26 and 27 at 224
    // become 52 and 53 at 448. For the edition at 250, 0.104 gives 26, 0.776 gives 194 and 0.88
    // gives 220; the first two still belong to the zone on their left, while 220 already belongs
    // to next.
    const Case cases[] = {
        { false, 224, 0.0f, favourite }, { false, 224, 26.0f, favourite }, { false, 224, 27.0f, menu },
        { false, 224, 173.0f, menu }, { false, 224, 174.0f, previous }, { false, 224, 198.0f, previous },
        { false, 224, 199.0f, next }, { false, 224, 223.0f, next },
        { false, 448, 52.0f, favourite }, { false, 448, 53.0f, menu }, { false, 448, 346.0f, menu },
        { false, 448, 347.0f, previous }, { false, 448, 397.0f, previous }, { false, 448, 398.0f, next },
        // The edition's limits at exactly 0.104, 0.776 and 0.88 of the width.
        { true, 250, 26.0f, favourite }, { true, 250, 27.0f, menu }, { true, 250, 194.0f, menu },
        { true, 250, 195.0f, previous }, { true, 250, 219.0f, previous }, { true, 250, 220.0f, next },
        { true, 500, 52.0f, favourite }, { true, 500, 53.0f, menu }, { true, 500, 388.0f, menu },
        { true, 500, 389.0f, previous }, { true, 500, 439.0f, previous }, { true, 500, 440.0f, next },
    };

    Rig rig;
    writeBasicPresets (rig);
    rig.openScanned();
    // B sits between A and C in the scan order, so previous and next lead to different names and
    // neither has to wrap.
    rig.choose ("B");
    ASSERT_EQ (rig.browser->getPresetMenu().getText(), "B");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.midiEffect ? "edition " : "instrument ") + juce::String (c.width) + " x " + juce::String (c.x));
        const auto& measures = c.midiEffect ? EditorEdition::midiEffect().presetSelector : EditorEdition::instrument().presetSelector;
        // Opens the browser anew at this width on the same rig, so files and the loaded preset
        // carry over from the row before. Choosing B again below undoes the step an arrow may have
        // made there.
        auto& b = rig.open (c.width, measures);
        ASSERT_TRUE (rig.waitForIdle());
        rig.choose ("B");
        // The star is a toggle, so a press is judged by whether the flag changed and not by its
        // value.
        const bool wasFavourite = b.isInFavourites();

        b.mouseDown (pressAt (b.getPresetMenu(), c.x));

        // All three effects are checked on every row, including those that must not happen. A
        // press that starred the preset and also opened the menu would fail here.
        EXPECT_EQ (b.isInFavourites() != wasFavourite, c.effect == favourite);
        EXPECT_EQ (b.getPresetMenu().isPopupActive(), c.effect == menu);
        // The pressed arrow reads 1 for previous, 2 for next and 0 for neither.
        EXPECT_EQ (b.getPressedArrow(), c.effect == previous ? 1 : c.effect == next ? 2 : 0);
        if (c.effect == previous)
            EXPECT_EQ (b.getPresetMenu().getText(), "A");
        if (c.effect == next)
            EXPECT_EQ (b.getPresetMenu().getText(), "C");

        b.mouseUp (pressAt (b.getPresetMenu(), c.x));
        EXPECT_EQ (b.getPressedArrow(), 0) << "lit only until release";
        b.getPresetMenu().hidePopup();
        // Removes the star a favourite row has set. The rig outlives the row, so the copy would
        // otherwise stay in the favourites folder for the rows that follow.
        if (b.isInFavourites())
            b.toggleFavourite();
    }
}

// The arrows wrap over the preset entries only; the action entries that follow are skipped.
TEST (PatternBrowser, arrowsWrapOverPresetsOnly)
{
    struct Case { const char* from; bool forward; const char* expected; };
    const Case cases[] = {
        { "F1", false, "C" },  // previous on the first preset: the last preset
        { "C", true, "F1" },   // next on the last: the first
        { "F2", true, "A" },   // from the factory's top level into the User sub-menu
        { "A", false, "F2" },
        { "B", true, "C" },
        { "!B*", false, "C" }, // a shown text that is no entry: previous gives the last
        { "!B*", true, "F1" }, // and next the first
    };

    Rig rig;
    writeBasicPresets (rig);
    auto& b = rig.openScanned();
    ASSERT_EQ (b.getActionCount(), 6);
    // Five presets and six actions. The count includes entries inside sub-menus but neither
    // separators nor the sub-menu titles.
    ASSERT_EQ (b.getPresetMenu().getNumItems(), 5 + 6);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.forward ? " next" : " previous"));
        // An id of 0 means that no entry has this text. Such a text is put straight into the box
        // without a notification, which leaves nothing selected and loads nothing; the arrows then
        // start from no position at all.
        if (rig.idOf (c.from) != 0)
            rig.choose (c.from);
        else
            b.getPresetMenu().setText (c.from, juce::dontSendNotification);

        // With ids 1 to 5 for F1, F2, A, B and C, next on C would be the sixth item, which is INIT
        // PRESET. Expecting F1 shows that the actions are left out of the round.
        c.forward ? b.selectNext() : b.selectPrevious();
        EXPECT_EQ (b.getPresetMenu().getText(), c.expected);
        EXPECT_EQ (rig.preset.getName(), c.expected) << "the entry's preset is loaded";
    }
}

TEST (PatternBrowser, withoutPresetsTheArrowsSelectNothingButLight)
{
    Rig rig;
    // No preset files were written, so the six actions, all with id -1, are the only items and the
    // arrows have nothing to move to.
    auto& b = rig.openScanned();
    ASSERT_EQ (b.getPresetMenu().getNumItems(), 6) << "only the actions";
    const auto shown = b.getPresetMenu().getText();

    // In the 224 wide instrument 210 lies in the next zone, from 199 on, and 180 further down in
    // the previous zone, 174 to 198. The arrow must light even though the text and the preset stay
    // as they are.
    b.mouseDown (pressAt (b.getPresetMenu(), 210.0f));
    EXPECT_EQ (b.getPressedArrow(), 2);
    EXPECT_EQ (b.getPresetMenu().getText(), shown);
    EXPECT_EQ (rig.preset.getName(), Texts::defaultName);
    b.mouseUp (pressAt (b.getPresetMenu(), 210.0f));
    b.mouseDown (pressAt (b.getPresetMenu(), 180.0f));
    EXPECT_EQ (b.getPressedArrow(), 1);
    EXPECT_EQ (rig.preset.getName(), Texts::defaultName);
}

//==============================================================================
// The drop-down: factory entries at the top, the User and favourites sub-menus, then the
// actions; preset ids from 1 in scan order, actions -1; the actions menu holds the six actions.
TEST (PatternBrowser, menusAreRebuiltWithTheirIds)
{
    Rig rig;
    writeBasicPresets (rig);
    // A factory sub-folder, which must turn into a sub-menu of its own and be numbered before the
    // files beside it.
    writePreset (rig.factory.getChildFile ("Bass").getChildFile (presetFile ("Deep")), "Deep", true);
    auto& b = rig.openScanned();
    // Taken once and read again after each rebuild below. This relies on the box keeping the same
    // root menu object and only replacing its contents.
    auto& menu = *b.getPresetMenu().getRootMenu();

    // Only the top level is listed, so Deep and the user presets do not appear by name. Favourites
    // is off because its folder is still empty.
    EXPECT_EQ (entryTexts (menu, false).joinIntoString ("|"),
               "Bass|F1|F2|--|User|Favourites#off|--|INIT PRESET#a|--|Refresh Varnel Presets#a|--|"
               "Open User Presets Folder#a|Save#a|Save as a new Varnel Preset#a|Import Varnel Preset#a|--");
    EXPECT_EQ (entryTexts (b.getActionsMenu(), false).joinIntoString ("|"),
               "INIT PRESET#a|--|Refresh Varnel Presets#a|--|Open User Presets Folder#a|Save#a|"
               "Save as a new Varnel Preset#a|Import Varnel Preset#a|--");
    EXPECT_EQ (b.getActionCount(), 6);

    // Ids in scan order: the factory folder (its sub-folder first), then the user folder.
    juce::StringArray ids;
    // Walks the items by index, which goes through sub-menus as well, and so shows the ids in the
    // order the arrows use.
    for (int i = 0; i < b.getPresetMenu().getNumItems(); ++i)
        ids.add (b.getPresetMenu().getItemText (i) + "=" + juce::String (b.getPresetMenu().getItemId (i)));
    EXPECT_EQ (ids.joinIntoString (" "),
               "Deep=1 F1=2 F2=3 A=4 B=5 C=6 INIT PRESET=-1 Refresh Varnel Presets=-1 Open User Presets Folder=-1 "
               "Save=-1 Save as a new Varnel Preset=-1 Import Varnel Preset=-1");

    // A rescan numbers again from 1; a new file takes its place in scan order.
    writePreset (rig.user.getChildFile (presetFile ("AA")), "AA");
    ASSERT_TRUE (rig.rescan());
    // Deep, F1, F2 and A keep 1 to 4, AA takes 5, and B and C move up to 6 and 7. An id is
    // therefore good only until the next scan and must not be stored across one.
    EXPECT_EQ (rig.idOf ("AA"), 5);
    EXPECT_EQ (rig.idOf ("C"), 7);

    // While a refresh is pending the refresh entry reads "Refreshing..." and is disabled.
    rig.model.patternRefreshState = presetRefreshRequested;
    b.rebuildMenu (b.getShownSelection());
    EXPECT_TRUE (entryTexts (menu, false).contains ("Refreshing...#a#off"));
    EXPECT_TRUE (entryTexts (b.getActionsMenu(), false).contains ("Refreshing...#a#off"));
    ASSERT_TRUE (rig.rescan());
    EXPECT_TRUE (entryTexts (menu, false).contains ("Refresh Varnel Presets#a"));

    // "Save" is disabled for a read-only (factory) preset, in both menus.
    rig.choose ("F1");
    EXPECT_TRUE (entryTexts (menu, false).contains ("Save#a#off"));
    EXPECT_TRUE (entryTexts (b.getActionsMenu(), false).contains ("Save#a#off"));
    rig.choose ("A");
    EXPECT_TRUE (entryTexts (menu, false).contains ("Save#a"));
}

TEST (PatternBrowser, shownNameFollowsTheRules)
{
    struct Case { const char* name; bool modified; int shownId; const char* text; const char* painted; };
    // With id -4 a "!" goes in front of the name and a "*" after it when modified. The name
    // "Bass*" already ends in the mark, so it becomes "!Bass*" and not "!Bass**". The last column
    // is the same text as painted: in capitals, with Default replaced by INIT PRESET.
    const Case cases[] = {
        { "Default", false, -5, "Default", "INIT PRESET" },
        { "Default", true, -5, "Default*", "INIT PRESET*" },
        { "Default", true, -4, "Default*", "INIT PRESET*" },   // never "!" for the initial preset
        { "Default", false, -4, "Default", "INIT PRESET" },
        { "Bass", true, -4, "!Bass*", "!BASS*" },
        { "Bass", false, -4, "!Bass", "!BASS" },
        { "Bass*", true, -4, "!Bass*", "!BASS*" },              // no second mark
    };

    Rig rig;
    auto& b = rig.openScanned();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.shownId));
        rig.preset.setName (c.name);
        rig.preset.setModified (c.modified);
        // Clearing the file leaves the name, the modified flag and the shown id as the only inputs
        // that differ between the rows.
        rig.preset.setCurrentFile ({});
        // The browser hands out its own selection record, so writing to it changes what the next
        // updateMenu reads. The id must be set before that call.
        b.getShownSelection().selectedId = c.shownId;
        b.updateMenu();
        if (c.shownId == -5)
        {
            // -5 is only ever the state before the first display.
            b.getShownSelection().selectedId = -4;
            continue;
        }
        EXPECT_EQ (b.getPresetMenu().getText(), c.text);
        EXPECT_EQ (PresetMenu::displayText (b.getPresetMenu().getText()), c.painted);
    }
    EXPECT_EQ (PresetMenu::displayText ("Default*"), "INIT PRESET*");
    // The replacement works on the word wherever it stands in the text, not just when it is the
    // whole name.
    EXPECT_EQ (PresetMenu::displayText ("My Default Bass"), "MY INIT PRESET BASS");
}

// A name too long for the drop-down is shortened; the changed mark after it stays in sight.
TEST (PatternBrowser, aLongChangedNameIsShortenedAndKeepsItsMark)
{
    struct Case { const char* name; bool modified; int shownId; const char* starts; const char* ends; };
    // The dots stand for the part cut off and the mark comes after them, so a changed preset can
    // still be told from an unchanged one. The short last row must pass through whole, without
    // dots.
    const Case cases[] = {
        { "Bass Triplet Shuffle Deluxe Extended", true, -5, "BASS TRIPLET", "...*" },
        { "Bass Triplet Shuffle Deluxe Extended", true, -4, "!BASS TRIPLET", "...*" },
        { "Bass Triplet Shuffle Deluxe Extended", false, -5, "BASS TRIPLET", "..." },
        { "Bass", true, -5, "BASS*", "BASS*" },
    };

    Rig rig;
    // Font height and name box are both fractions of the width, so a larger browser gives the name
    // no more room: the long name has to be cut at 1344 just as at 224.
    for (const int width : { 224, 448, 1344 })
    {
        auto& b = rig.openScanned (width);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (width) + ": " + c.name + (c.modified ? "*" : "") + " " + juce::String (c.shownId));
            rig.preset.setName (c.name);
            rig.preset.setModified (c.modified);
            rig.preset.setCurrentFile ({});
            b.getShownSelection().selectedId = c.shownId;
            b.updateMenu();

            const auto line = b.getPresetMenu().getDrawnLine();
            EXPECT_TRUE (line.startsWith (c.starts)) << line;
            EXPECT_TRUE (line.endsWith (c.ends)) << line;
            // Shortening must not add a second mark to a text that already carries one.
            EXPECT_EQ (line.endsWith ("**"), false) << line;
            const auto& m = EditorEdition::instrument().presetSelector;
            // Measures the drawn line in the font and size used for the name, so the dots and the
            // mark are counted in the width that has to fit.
            EXPECT_LE (SelectorLook::regularFont (m.nameFontHeight * (float) width).getStringWidthFloat (line),
                       m.nameBox.getWidth() * (float) width) << line;
            b.getShownSelection().selectedId = -4;
        }
    }
}

// An action chosen from the drop-down also selects its entry; that change only refreshes,
// so the drop-down shows the preset again.
TEST (PatternBrowser, anActionChosenFromTheDropDownShowsThePresetAgain)
{
    Rig rig;
    writeBasicPresets (rig);
    auto& b = rig.openScanned();
    rig.choose ("B");

    // Calls the action directly instead of opening the popup. The top level is enough, as the
    // actions are not inside a sub-menu.
    for (juce::PopupMenu::MenuItemIterator it (*b.getPresetMenu().getRootMenu(), false); it.next();)
        if (it.getItem().text == VarnPresetSelComp::saveText)
            it.getItem().action();

    // The popup's own result: the first entry with the action id.
    b.getPresetMenu().setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (b.getPresetMenu().getText(), "B");
    EXPECT_EQ (rig.preset.getName(), "B");
    EXPECT_EQ (rig.chooserCalls, 0) << "a matching current file is saved in place";
}

TEST (PatternBrowser, initPresetResetsThePatternButKeepsSignatureCategoryAndDynamics)
{
    Rig rig;
    auto& b = rig.openScanned();
    {
        // Every value is moved away from what a reset gives, so that a field which was skipped
        // shows up: the gate goes from 80 to 50, the swing from 30 to 0 and the selected step from
        // 4 to -1. The first three fields must survive as they are.
        auto& p = rig.pattern;
        p.timeSigIdx = 5;
        p.randomiserType = "Pad";
        p.dynamics = 40;
        p.globalGate = 80;
        p.globalSwing = 30;
        p.noOfBarsIdx = 1;
        p.selectedStep = 4;
        p.steps[2].shapeValue = 5;
    }
    // Mode, arp and transpose are parameters and live outside the pattern, so resetting the
    // pattern alone would leave them changed.
    rig.model.parameters.mode.set (2);
    rig.model.parameters.arp.set (true);
    rig.model.parameters.globalTranspose.set (5);
    rig.preset.setName ("Bass");
    rig.preset.setModified (true);

    b.initPreset();

    EXPECT_EQ (rig.preset.getName(), Texts::defaultName);
    EXPECT_FALSE (rig.preset.isModified());
    // Without a current file, a later save cannot overwrite the preset that was loaded before the
    // reset.
    EXPECT_EQ (rig.preset.getCurrentFile(), juce::String());
    EXPECT_EQ (rig.pattern.timeSigIdx, 5);
    EXPECT_EQ (rig.pattern.randomiserType, "Pad");
    EXPECT_EQ (rig.pattern.dynamics, 40);
    EXPECT_EQ (rig.pattern.globalGate, 50);
    EXPECT_EQ (rig.pattern.globalSwing, 0);
    EXPECT_EQ (rig.pattern.noOfBarsIdx, 0);
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_EQ (rig.pattern.steps[2].shapeValue, 0);
    EXPECT_EQ (rig.model.parameters.mode->getIndex(), 0);
    EXPECT_FALSE (rig.model.parameters.arp->get());
    EXPECT_EQ (rig.model.parameters.globalTranspose->get(), 0);
    EXPECT_EQ (rig.model.parameters.globalVelocity->get(), 75);
}

//==============================================================================
// Favourites: a copy of the current file in the favourites folder, removed again; the name
// is compared exactly (never as a wildcard pattern); removing the favourite while the copy is
// the current file points it back to the user (or factory) file.
TEST (PatternBrowser, favouritesOnAndOffWithTheCurrentFile)
{
    Rig rig;
    writeBasicPresets (rig);
    auto& b = rig.openScanned();

    rig.choose ("B");
    EXPECT_FALSE (b.isInFavourites());
    b.toggleFavourite();
    EXPECT_TRUE (b.isInFavourites());
    EXPECT_EQ (rig.fileNamesIn (rig.favourites).joinIntoString ("|"), "B.SVNPreset");
    b.toggleFavourite();
    EXPECT_FALSE (b.isInFavourites());
    EXPECT_EQ (rig.fileNamesIn (rig.favourites).size(), 0);

    // The favourites copy as the current file: removing it points back to the user file.
    b.toggleFavourite();
    ASSERT_TRUE (rig.rescan());
    const auto copy = rig.favourites.getChildFile (presetFile ("B"));
    // Sets the path on the preset directly, past the browser, so the flag has to be worked out
    // again by hand before the toggle can act on it.
    rig.preset.setCurrentFile (copy.getFullPathName());
    b.syncFavouriteFlag();
    ASSERT_TRUE (b.isInFavourites());
    b.toggleFavourite();
    EXPECT_FALSE (copy.exists());
    // The copy is deleted while it is the current file. Without the new path the preset would
    // point at a file that is gone.
    EXPECT_EQ (rig.preset.getCurrentFile(), rig.user.getChildFile (presetFile ("B")).getFullPathName());

    // A read-only preset points back to its file below the factory folder.
    writePreset (rig.factory.getChildFile ("Keys").getChildFile (presetFile ("Glass")), "Glass", true);
    ASSERT_TRUE (rig.rescan());
    rig.choose ("F1");
    b.toggleFavourite();   // copies F1
    ASSERT_TRUE (rig.rescan());
    rig.choose ("Glass");
    b.toggleFavourite();
    ASSERT_TRUE (rig.favourites.getChildFile (presetFile ("Glass")).existsAsFile());
    rig.preset.setCurrentFile (rig.favourites.getChildFile (presetFile ("Glass")).getFullPathName());
    // The toggle that made the copy left the flag on, so this one removes the copy; no sync is
    // needed in between.
    b.toggleFavourite();
    EXPECT_EQ (rig.preset.getCurrentFile(), rig.factory.getChildFile ("Keys").getChildFile (presetFile ("Glass")).getFullPathName());

    // Exact names: a wildcard-like or differently cased name is another file.
    struct Case { const char* inFolder; const char* current; bool expected; };
    // Read as a pattern, "B*.SVNPreset" would match Bass and light the star wrongly. The
    // lower-case row matters on file systems that ignore case: asking whether the path exists
    // would say yes there, so the names themselves have to be compared.
    const Case cases[] = {
        { "Bass.SVNPreset", "Bass.SVNPreset", true },
        { "Bass.SVNPreset", "Ba?s.SVNPreset", false },
        { "Bass.SVNPreset", "B*.SVNPreset", false },
        { "bass.svnpreset", "Bass.SVNPreset", false },
        { "[B]ass.SVNPreset", "[B]ass.SVNPreset", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        // Empties the folder, so that the one file written next is all the comparison can find.
        for (auto& f : rig.favourites.findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        // The header name is X on every row, which shows that the file name decides and not the
        // name stored inside. The current path need not exist in the user folder either.
        writePreset (rig.favourites.getChildFile (c.inFolder), "X");
        rig.preset.setCurrentFile (rig.user.getChildFile (c.current).getFullPathName());
        b.syncFavouriteFlag();
        EXPECT_EQ (b.isInFavourites(), c.expected);
    }
}

TEST (PatternBrowser, favouriteOnTheInitialPresetAsksForAFileOnlyWhenModified)
{
    Rig rig;
    auto& b = rig.openScanned();
    ASSERT_EQ (rig.preset.getName(), Texts::defaultName);

    // An unchanged initial preset has nothing worth keeping, so the press must end without a
    // question and without a file.
    b.toggleFavourite();
    EXPECT_EQ (rig.chooserCalls, 0);
    EXPECT_FALSE (b.isInFavourites());

    rig.preset.setModified (true);
    rig.nextChoice = rig.user.getChildFile ("Mine");   // the chooser gives no extension
    // One press does three things in order: it asks for a file, saves there and copies the result
    // to the favourites. The extension is added to the chosen "Mine", and the preset takes its new
    // name from the file.
    b.toggleFavourite();
    EXPECT_EQ (rig.chooserCalls, 1);
    EXPECT_TRUE (rig.user.getChildFile (presetFile ("Mine")).existsAsFile());
    EXPECT_TRUE (rig.favourites.getChildFile (presetFile ("Mine")).existsAsFile());
    EXPECT_TRUE (b.isInFavourites());
    EXPECT_EQ (rig.preset.getName(), "Mine");
}

// The star follows the preset shown, whatever made it the current one; one click then stars
// the preset shown.
TEST (PatternBrowser, theStarFollowsThePresetShown)
{
    struct Case { const char* label; const char* action; const char* shown; };
    // The action is either the text of a menu entry or the word "undo"; shown is the preset that
    // must be current afterwards. None of the three goes through the drop-down.
    const Case cases[] = {
        { "an import", VarnPresetSelComp::importText, "Import" },
        { "a save as from the actions menu", VarnPresetSelComp::saveAsText, "Copy" },
        { "an undo across a load", "undo", "A" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        writeBasicPresets (rig);
        const auto source = rig.base.getChildFile ("elsewhere").getChildFile (presetFile ("Import"));
        writePreset (source, "Import");
        auto& b = rig.openScanned();
        rig.choose ("A");
        // Recording after each choice makes two separate steps, so that a single undo goes from B
        // back to A, across the load.
        rig.state.recordEdit();
        rig.choose ("B");
        rig.state.recordEdit();
        // B is starred first. A flag that was not refreshed would stay on for the next preset and
        // be caught below.
        b.toggleFavourite();
        ASSERT_TRUE (b.isInFavourites());

        const juce::String action (c.action);
        if (action == "undo")
        {
            ASSERT_TRUE (rig.state.undo());
        }
        else
        {
            // Import expects an existing file to read, save as a path to write, so the chooser's
            // answer depends on the action.
            rig.nextChoice = action == VarnPresetSelComp::importText ? source : rig.user.getChildFile (presetFile ("Copy"));
            const auto* entry = findEntry (b.getActionsMenu(), action);
            ASSERT_NE (entry, nullptr);
            entry->action();
        }
        // The browser notices a preset changed from elsewhere on a timer tick, and may then have
        // work to finish. Checking before both are done could still see the old flag.
        TestHelpers::tickSharedTimer();
        ASSERT_TRUE (rig.waitForIdle());
        ASSERT_EQ (rig.preset.getName(), c.shown);
        EXPECT_FALSE (b.isInFavourites());

        // With a stale flag this click would try to remove a favourite instead of adding one, so
        // the copy on disk is checked as well.
        b.toggleFavourite();
        EXPECT_TRUE (b.isInFavourites());
        EXPECT_TRUE (rig.favourites.getChildFile (presetFile (c.shown)).existsAsFile());

        if (action == "undo")
        {
            ASSERT_TRUE (rig.state.redo());   // back to B, which is starred
            TestHelpers::tickSharedTimer();
            ASSERT_TRUE (rig.waitForIdle());
            EXPECT_TRUE (b.isInFavourites());
        }
    }
}

// An unwritable favourites folder gets the owner's write bit, on that folder only.
TEST (PatternBrowser, anUnwritableFavouritesFolderGetsOnlyTheOwnerWriteBit)
{
    Rig rig;
    writeBasicPresets (rig);
    auto& b = rig.openScanned();
    rig.choose ("B");

    const auto root = ZB::getUserRootFolder();
    // 0550 lacks the owner's write bit, so the copy cannot be created as things are. Adding 0200
    // gives the 0750 expected below, with nothing granted to others.
    ASSERT_EQ (::chmod (rig.favourites.getFullPathName().toRawUTF8(), 0550), 0);
    ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0750), 0);

    b.toggleFavourite();

    struct stat st {};
    ASSERT_EQ (::stat (rig.favourites.getFullPathName().toRawUTF8(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode also carries.
    EXPECT_EQ (st.st_mode & 07777, 0750u) << "owner write added, nothing else";
    ASSERT_EQ (::stat (root.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 07777, 0750u) << "the user root is left alone";
    EXPECT_TRUE (rig.favourites.getChildFile (presetFile ("B")).existsAsFile());
    ASSERT_EQ (::chmod (root.getFullPathName().toRawUTF8(), 0755), 0);
}

//==============================================================================
// Import: numbered with the presets library's name helper ("(k)" before the extension, dots
// kept); a header name is never a path; a missing, corrupt or too-old file changes nothing.
TEST (PatternBrowser, importNumbersNamesAndRefusesBadFilesQuietly)
{
    // One import: the files already in the user folder, the name in the header and the file
    // expected. The content comes last with a default, so only the refused rows have to state it.
    struct Case
    {
        const char* label;
        std::vector<const char*> userFiles;
        const char* headerName;
        const char* written;   // nullptr: refused
        const char* content = "preset";  // "preset", "missing", "corrupt", "old"
    };
    // With Bass and Bass(1) taken, the first free name is Bass(2). In "Bass v1.2" the ".2" is part
    // of the name: cut off as an extension, it would clash with Bass v1.1 and be numbered for no
    // reason.
    const Case cases[] = {
        { "free name", {}, "Bass", "Bass.SVNPreset" },
        { "numbered", { "Bass", "Bass(1)" }, "Bass", "Bass(2).SVNPreset" },
        { "dotted", {}, "Bass v1.2", "Bass v1.2.SVNPreset" },
        { "dotted, alike up to the dot", { "Bass v1.1" }, "Bass v1.2", "Bass v1.2.SVNPreset" },
        { "dotted and taken", { "Bass v1.2" }, "Bass v1.2", "Bass v1.2(1).SVNPreset" },
        { "dotted twice taken", { "Bass v1.2", "Bass v1.2(1)" }, "Bass v1.2", "Bass v1.2(2).SVNPreset" },
        { "no path", {}, "../x", "_x.SVNPreset" },
        { "missing", {}, "Bass", nullptr, "missing" },
        { "corrupt", {}, "Bass", nullptr, "corrupt" },
        { "too old", {}, "Bass", nullptr, "old" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        for (auto name : c.userFiles)
            writePreset (rig.user.getChildFile (presetFile (name)), name);
        auto& b = rig.openScanned();

        // The source has the same file name on every row, so the name written can only come from
        // the header.
        const auto source = rig.base.getChildFile ("elsewhere").getChildFile ("Import.SVNPreset");
        const juce::String content (c.content);
        // No branch handles "missing": nothing is written, and the chooser returns a path without
        // a file.
        if (content == "preset")
            writePreset (source, c.headerName, false, {}, "1.0.0", 77);
        else if (content == "corrupt")
        {
            source.getParentDirectory().createDirectory();
            // The text breaks off inside a tag, so it cannot be parsed as XML, although the name
            // in it could still be read.
            source.replaceWithText ("<Tree><Info name=\"Bass\" product=\"Tindral\" ");
        }
        else if (content == "old")
            writePreset (source, c.headerName, false, {}, "0.1.0", 77);
        rig.nextChoice = source;

        // A changed preset with its own name is the state a refused import must leave alone. Had
        // the old file been loaded, its gate of 77 would replace the 50.
        rig.preset.setName ("Current");
        rig.preset.setModified (true);
        const auto filesBefore = rig.fileNamesIn (rig.user);
        const int loadsBefore = rig.state.patternReplacedCounter.load();

        b.importPreset();

        if (c.written == nullptr)
        {
            EXPECT_EQ (rig.fileNamesIn (rig.user), filesBefore);
            EXPECT_EQ (rig.preset.getName(), "Current");
            EXPECT_TRUE (rig.preset.isModified());
            EXPECT_EQ (rig.pattern.globalGate, 50);
            EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore);
        }
        else
        {
            const auto written = rig.user.getChildFile (c.written);
            EXPECT_TRUE (written.existsAsFile());
            EXPECT_EQ (rig.fileNamesIn (rig.user).size(), filesBefore.size() + 1);
            // The preset is named after the file written and not after the header: Bass(2) in the
            // numbered case. Name and file then match, as a later save in place requires.
            EXPECT_EQ (rig.preset.getName(), written.getFileNameWithoutExtension());
            EXPECT_EQ (rig.preset.getCurrentFile(), written.getFullPathName());
            EXPECT_FALSE (rig.preset.isModified());
            EXPECT_EQ (rig.pattern.globalGate, 77);
            EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore + 1);
            // The header name "../x" must not have climbed out of the user folder.
            EXPECT_TRUE (rig.base.getChildFile ("x.SVNPreset").exists() == false);
        }
    }
}

TEST (PatternBrowser, saveIntoUserFolderAndTargetFileKeepOneComponent)
{
    struct Case { const char* name; const char* target; const char* saved; };
    // Slashes turn into underscores and leading dots are dropped: "../x" becomes ".._x" and then
    // "_x". From ".." nothing is left, so Default is used. Dots inside a name stay, and an
    // extension already there is not added twice.
    const Case cases[] = {
        { "My.Pattern", "My.Pattern.SVNPreset", "My.Pattern.SVNPreset" },
        { "Groove 1.5", "Groove 1.5.SVNPreset", "Groove 1.5.SVNPreset" },
        { "Bass.SVNPreset", "Bass.SVNPreset", "Bass.SVNPreset" },
        { "Plain", "Plain.SVNPreset", "Plain.SVNPreset" },
        { "a/b", "a_b.SVNPreset", "a_b.SVNPreset" },
        { "..", "Default.SVNPreset", "Default.SVNPreset" },
        { "../x", "_x.SVNPreset", "_x.SVNPreset" },
        { "..x", "x.SVNPreset", "x.SVNPreset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        auto& b = rig.openScanned();
        rig.preset.setName (c.name);
        EXPECT_EQ (b.getTargetFile(), rig.user.getChildFile (c.target));
        b.saveIntoUserFolder();
        EXPECT_TRUE (rig.user.getChildFile (c.saved).existsAsFile());
        // Exactly one file directly in the user folder, so the name made neither a sub-folder nor
        // a second copy.
        EXPECT_EQ (rig.fileNamesIn (rig.user).size(), 1);
    }
}

TEST (PatternBrowser, saveAsksForAFileWhenTheCurrentFileDoesNotMatchTheName)
{
    Rig rig;
    writeBasicPresets (rig);
    auto& b = rig.openScanned();
    rig.choose ("B");

    // A changed gate gives the save something to find again in the file's text, which proves that
    // B was really written.
    rig.pattern.globalGate = 66;
    b.savePreset();
    EXPECT_EQ (rig.chooserCalls, 0);
    EXPECT_NE (rig.user.getChildFile (presetFile ("B")).loadFileAsString().indexOf ("66"), -1);

    // The current file is still B's. Saving in place would now store a preset called Renamed in
    // the file of B, so the browser has to ask; when the chooser is cancelled no file is added.
    rig.preset.setName ("Renamed");
    rig.nextChoice = juce::File();   // cancelled
    b.savePreset();
    EXPECT_EQ (rig.chooserCalls, 1);
    EXPECT_EQ (rig.fileNamesIn (rig.user).joinIntoString ("|"), "A.SVNPreset|B.SVNPreset|C.SVNPreset");
}

//==============================================================================
TEST (PatternBrowser, categoryBoxSelectsByExactName)
{
    struct Case { const char* type; int selectedId; const char* typeAfter; };
    // An empty type selects the first entry and writes its name, Synth, back to the pattern. An
    // unknown type selects nothing, id 0, and stays in the pattern, so opening the box does not
    // lose it.
    const Case cases[] = {
        { "", 1, "Synth" },
        { "Pad", 3, "Pad" },
        { "Short Strings", 6, "Short Strings" },
        { "pad", 0, "pad" },     // case matters
        { "Nope", 0, "Nope" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        Rig rig;
        rig.pattern.randomiserType = c.type;
        PresetCategorySelComp box (rig.state);
        // Lets pending messages run before the box is read, so that an update it may have posted
        // is included.
        TestHelpers::runMessageLoop (30);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        EXPECT_EQ (rig.pattern.randomiserType, c.typeAfter);
        EXPECT_EQ (box.getNumItems(), 7);
    }
}

//==============================================================================
// A right press anywhere on the browser is the actions menu's alone: no favourite, no arrow,
// not the drop-down's popup.
TEST (PatternBrowser, aRightPressOnlyAsksForTheActionsMenu)
{
    Rig rig;
    writeBasicPresets (rig);
    auto& b = rig.openScanned();
    rig.choose ("B");
    // The actions menu is really opened in this test, so the browser is given a window of its own,
    // which is taken away again at the end.
    b.addToDesktop (0);
    b.setVisible (true);

    // One position in each zone: favourite, menu, previous and next. With the left button each of
    // them would have had its own effect.
    for (const float x : { 10.0f, 100.0f, 180.0f, 210.0f })
    {
        SCOPED_TRACE (x);
        const bool wasFavourite = b.isInFavourites();
        b.mouseDown (pressAt (b.getPresetMenu(), x, juce::ModifierKeys::rightButtonModifier));
        EXPECT_FALSE (b.getPresetMenu().isPopupActive());
        EXPECT_EQ (b.isInFavourites(), wasFavourite);
        EXPECT_EQ (b.getPressedArrow(), 0);
        EXPECT_EQ (b.getPresetMenu().getText(), "B");
        // The menu opens only once messages run, so dismissing it straight after the press would
        // find nothing to close. The second run lets the closing finish before the next press.
        TestHelpers::runMessageLoop (10);   // the menu is posted
        juce::PopupMenu::dismissAllActiveMenus();
        TestHelpers::runMessageLoop (10);
    }
    b.removeFromDesktop();
}
