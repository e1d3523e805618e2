// Saving from the pattern browser never loses work: save-as asks before replacing the file
// it will really write, refuses or reports what it cannot write, stays in the user folder;
// SAVE reports what it cannot write and never writes factory content; favourites stand for
// the presets they were starred from and a star copies only preset files.
#include "BrowserRig.h"
#include "platform/FileNames.h"
#include "support/FileSizeLimit.h"
#include "presets/PresetFiles.h"
#include "support/LinkLoops.h"
#include <sys/stat.h>

using namespace BrowserTest;

namespace
{
    /** The browser's messages, answered by the test. */
    struct Messages
    {
        // Messages in the order they were shown, kept so that a test can check their number and
        // text as well as their titles.
        std::vector<PresetBrowserBase::Message> shown;
        int answer = 0;   // 1 the first button (Replace), 0 the last (Cancel)

        // The reply is given before presentMessage returns, so a test can check files and messages
        // straight after the call that asked. The answer is read when a message comes, not here.
        // The browser keeps a pointer to this object and must show no message once it is gone.
        void attach (PresetBrowserBase& browser)
        {
            browser.presentMessage = [this] (const PresetBrowserBase::Message& m, std::function<void (int)> reply)
            {
                shown.push_back (m);
                reply (answer);
            };
        }

        // Joined with "|", the titles check number and order in one comparison: two messages give
        // "a|b", none gives an empty string.
        juce::StringArray titles() const
        {
            juce::StringArray t;
            for (auto& m : shown)
                t.add (m.title);
            return t;
        }
    };

    /** The id of an entry of the drop-down's favourites sub-menu. */
    int favouriteEntryId (VarnPresetSelComp& browser, const juce::String& text)
    {
        // A favourite carries the same text as the preset it was starred from, so only the
        // favourites sub-menu is searched, not the whole menu. Returns 0 when it has no such
        // entry.
        for (juce::PopupMenu::MenuItemIterator it (*browser.getPresetMenu().getRootMenu()); it.next();)
            if (it.getItem().text == Texts::favouritesFolder && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    if (sub.getItem().text == text)
                        return sub.getItem().itemID;
        return 0;
    }
}

// The file on disk starts with a gate of 50 and the working pattern has 80, so the gate read back
// afterwards tells whether the file was kept or replaced.
TEST (PresetSave, saveAsAsksBeforeReplacingTheFileItWillReallyWrite)
{
    struct Case { const char* label; const char* typed; int answer; bool asked; int gateAfter; };
    const Case cases[] = {
        { "the name without the extension, kept", "Bass", 0, true, 50 },
        { "the name without the extension, replaced", "Bass", 1, true, 80 },
        { "the whole file name, kept", "Bass.SVNPreset", 0, true, 50 },
        { "a new name", "Lead", 0, false, 80 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        writePreset (rig.user.getChildFile (presetFile ("Bass")), "Bass", false, {}, "1.0.0", 50);
        auto& b = rig.openScanned();
        Messages messages;
        messages.answer = c.answer;
        messages.attach (b);

        rig.pattern.globalGate = 80;
        // This is the file the chooser will hand back, with the name just as typed, with or
        // without the extension.
        rig.nextChoice = rig.user.getChildFile (c.typed);
        b.saveAsNewPreset();

        EXPECT_EQ (messages.titles().contains (PresetBrowserBase::replaceTitle), c.asked);
        // Cuts the typed name at its first dot, so "Bass" and "Bass.SVNPreset" both lead to the
        // same file on disk. A name without a dot stays whole.
        const auto written = rig.user.getChildFile (presetFile (juce::String (c.typed).upToFirstOccurrenceOf (".", false, false)));
        EXPECT_EQ (gateIn (written), c.gateAfter);
        // Kept or replaced, Bass remains the only file, so a second one under a doubled extension
        // would be noticed. The new name adds one, making two.
        EXPECT_EQ (rig.fileNamesIn (rig.user).size(), c.asked ? 1 : 2);
    }
}

TEST (PresetSave, saveAsRefusesOrReportsWhatItCannotWriteAndStaysInTheUserFolder)
{
    // A null notice means that no message may appear, and an empty written name that nothing may
    // be saved. The long name is shortened without a message: its letters take one byte each, so
    // the limit in bytes is also the number of letters left before the extension.
    struct Case
    {
        const char* label;
        juce::String typed;             // relative to the user folder
        const char* notice;             // title of the message shown, or none
        juce::String written;           // the file written in the user folder, or none
    };
    const Case cases[] = {
        { "only spaces", "   ", PresetBrowserBase::noNameTitle, {} },
        { "only dots", "...", PresetBrowserBase::noNameTitle, {} },
        { "up and out", "../../x", PresetBrowserBase::savedInUserFolderTitle, "x.SVNPreset" },
        { "a tilde", "~draft", nullptr, "~draft.SVNPreset" },
        { "300 characters", juce::String::repeatedString ("n", 300), nullptr,
          juce::String::repeatedString ("n", ZB::maxFileNameBytes) + ".SVNPreset" },
        { "a folder that is a file", "Blocked/Name", PresetBrowserBase::notSavedTitle, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        auto& b = rig.openScanned();
        Messages messages;
        messages.attach (b);
        // A plain file takes the name "Blocked", so "Blocked/Name" asks for a folder that cannot
        // be made. It is there in every case, which is why the expected list starts with it.
        ASSERT_TRUE (rig.user.getChildFile ("Blocked").replaceWithText ("not a folder"));

        // Set beforehand so that the mark can show the outcome: it must be cleared by a save that
        // wrote a file and stay after one that did not.
        rig.preset.setModified (true);
        // juce's own getChildFile takes a path starting with "~" for an absolute one in a home
        // folder, so "~draft" would not end up in the user folder.
        rig.nextChoice = ZB::childOf (rig.user, c.typed);
        b.saveAsNewPreset();

        EXPECT_EQ (messages.titles().joinIntoString ("|"), c.notice != nullptr ? juce::String (c.notice) : juce::String());
        auto expectedFiles = juce::StringArray ("Blocked");
        if (c.written.isNotEmpty())
            expectedFiles.add (c.written);
        // The lists are compared entry by entry, so the order matters. The sort is case-sensitive
        // and puts "Blocked" before "x.SVNPreset" and "~draft.SVNPreset".
        expectedFiles.sort (false);
        EXPECT_EQ (rig.fileNamesIn (rig.user), expectedFiles);
        // "../../x" must not leave a file in the folders above either. The sum is 0 only when both
        // lists are empty.
        EXPECT_EQ (rig.fileNamesIn (rig.base).size() + rig.fileNamesIn (rig.userRoot).size(), 0);
        EXPECT_EQ (rig.preset.isModified(), c.written.isEmpty());

        if (c.written.isNotEmpty())
        {
            // The browser lists it under the name it was written with.
            ASSERT_TRUE (rig.rescan());
            EXPECT_NE (rig.idOf (ZB::Presets::presetStem (rig.user.getChildFile (c.written))), 0);
        }
    }
}

// The working pattern has no file yet, so starring it first goes through save-as. The answer stays
// 0, Cancel, and a declined replacement must also leave the star off and the favourites folder
// empty.
TEST (PresetSave, theStarOnAModifiedInitialPresetAsksBeforeReplacingToo)
{
    Rig rig;
    writePreset (rig.user.getChildFile (presetFile ("Mine")), "Mine", false, {}, "1.0.0", 50);
    auto& b = rig.openScanned();
    Messages messages;
    messages.attach (b);

    rig.preset.setModified (true);
    rig.pattern.globalGate = 90;
    rig.nextChoice = rig.user.getChildFile ("Mine");
    b.toggleFavourite();

    EXPECT_EQ (messages.titles().joinIntoString ("|"), PresetBrowserBase::replaceTitle);
    EXPECT_EQ (gateIn (rig.user.getChildFile (presetFile ("Mine"))), 50);
    EXPECT_FALSE (b.isInFavourites());
    EXPECT_EQ (rig.fileNamesIn (rig.favourites).size(), 0);
}

// Follows one preset through save-as, star, choosing the favourite's entry, SAVE and star off. The
// user's file has to hold the latest work at the end, because the favourite's copy is deleted with
// the star.
TEST (PresetSave, savingAFavouriteSavesItsPresetAndRemovingTheStarLosesNothing)
{
    Rig rig;
    auto& b = rig.openScanned();

    rig.preset.setModified (true);
    rig.nextChoice = rig.user.getChildFile ("Groove One");
    b.saveAsNewPreset();
    const auto userFile = rig.user.getChildFile (presetFile ("Groove One"));
    ASSERT_TRUE (userFile.existsAsFile());
    b.toggleFavourite();
    ASSERT_TRUE (b.isInFavourites());
    // The copy gets its menu entry from a scan, so the id can be looked up only after this.
    ASSERT_TRUE (rig.rescan());

    const int id = favouriteEntryId (b, "Groove One");
    ASSERT_NE (id, 0);
    // The synchronous notification loads the preset before the call returns. From here on the
    // current file is the copy in the favourites folder, not the user's file.
    b.getPresetMenu().setSelectedId (id, juce::sendNotificationSync);
    ASSERT_EQ (juce::File (rig.preset.getCurrentFile()).getParentDirectory(), rig.favourites);

    rig.pattern.globalGate = 77;
    rig.preset.setModified (true);
    b.savePreset();
    // SAVE was pressed with the copy current, yet both files must have the new gate: with the copy
    // alone written, taking the star off would lose the 77.
    EXPECT_EQ (gateIn (userFile), 77);
    EXPECT_EQ (gateIn (rig.favourites.getChildFile (presetFile ("Groove One"))), 77);

    b.toggleFavourite();
    EXPECT_FALSE (b.isInFavourites());
    EXPECT_EQ (rig.fileNamesIn (rig.favourites).size(), 0);
    EXPECT_EQ (gateIn (userFile), 77);
    // The copy that was current has been deleted, so the current file has to go back to the preset
    // it stood for.
    EXPECT_EQ (juce::File (rig.preset.getCurrentFile()), userFile);
}

// The two devices can be read without ever reaching an end, and opening a pipe to read waits for a
// writer. Trying to copy one would hang or fill the disk, so the time is checked along with the
// result.
TEST (PresetSave, theStarCopiesOnlyAPresetFileWhateverTheStateNames)
{
    Rig rig;
    auto& b = rig.openScanned();
    const auto pipe = rig.base.getChildFile ("pipe.SVNPreset");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& path : { juce::String ("/dev/zero"), juce::String ("/dev/urandom"), pipe.getFullPathName() })
    {
        SCOPED_TRACE (path);
        rig.preset.setName (juce::File (path).getFileNameWithoutExtension());
        // Only the name and path are set and nothing is loaded, so the star meets a path that no
        // preset was read from.
        rig.preset.setCurrentFile (path);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        b.toggleFavourite();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_FALSE (b.isInFavourites());
        EXPECT_EQ (rig.fileNamesIn (rig.favourites).size(), 0);
    }
}

// Two presets share the name Groove in different folders, and the favourite is starred from the
// one in Song B. The gates tell the files apart: 11 for A, 22 for B, then 77 saved through the
// favourite and 33 saved to A.
TEST (PresetSave, aFavouriteSavesTheFileItWasStarredFromAndNoOtherOfItsName)
{
    Rig rig;
    auto& b = rig.openScanned();
    const auto songA = rig.user.getChildFile ("Song A").getChildFile (presetFile ("Groove"));
    const auto songB = rig.user.getChildFile ("Song B").getChildFile (presetFile ("Groove"));
    const auto copy = rig.favourites.getChildFile (presetFile ("Groove"));

    // Song B is saved last and so is the current file when the star is set below, which is what
    // ties the favourite to it. Neither folder exists beforehand; the save creates them.
    for (auto [folder, gate] : { std::pair ("Song A", 11), std::pair ("Song B", 22) })
    {
        rig.pattern.globalGate = gate;
        rig.preset.setModified (true);
        rig.nextChoice = rig.user.getChildFile (folder).getChildFile ("Groove");
        b.saveAsNewPreset();
    }
    ASSERT_EQ (gateIn (songA), 11);
    ASSERT_EQ (gateIn (songB), 22);
    ASSERT_EQ (juce::File (rig.preset.getCurrentFile()), songB);
    b.toggleFavourite();
    ASSERT_TRUE (b.isInFavourites());
    ASSERT_TRUE (rig.rescan());

    const int id = favouriteEntryId (b, "Groove");
    ASSERT_NE (id, 0);
    b.getPresetMenu().setSelectedId (id, juce::sendNotificationSync);
    ASSERT_EQ (juce::File (rig.preset.getCurrentFile()), copy);

    // The count is kept to show that SAVE on the favourite finds its file without opening the
    // chooser, and to see the one call expected at the end.
    const int choosers = rig.chooserCalls;
    rig.pattern.globalGate = 77;
    rig.preset.setModified (true);
    b.savePreset();
    EXPECT_EQ (rig.chooserCalls, choosers);
    EXPECT_EQ (gateIn (songA), 11) << "the other Groove keeps its work";
    EXPECT_EQ (gateIn (songB), 77);
    EXPECT_EQ (gateIn (copy), 77);

    // Saving the other Groove leaves the favourite, which stands for B, as it is.
    ASSERT_TRUE (rig.preset.loadPresetFile (songA));
    // Loading a file directly does not go through the menu, so the test sets the path itself and
    // then has the star brought up to date. Song A's Groove shares the favourite's name but must
    // not show as starred.
    rig.preset.setCurrentFile (songA.getFullPathName());
    b.syncFavouriteFlag();
    EXPECT_FALSE (b.isInFavourites());
    rig.pattern.globalGate = 33;
    rig.preset.setModified (true);
    b.savePreset();
    EXPECT_EQ (gateIn (songA), 33);
    EXPECT_EQ (gateIn (copy), 77);

    // Without the record of where it came from (hidden beside the favourites folder), two
    // files of its name leave nobody able to tell: SAVE asks instead of guessing.
    for (auto& f : rig.favourites.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*"))
        f.deleteFile();
    ASSERT_TRUE (rig.preset.loadPresetFile (copy));
    rig.preset.setCurrentFile (copy.getFullPathName());
    rig.pattern.globalGate = 55;
    rig.preset.setModified (true);
    // An empty file stands for a cancelled chooser, so the save that asks ends without writing.
    rig.nextChoice = juce::File();
    b.savePreset();
    // Exactly one more chooser call, and none of the three files may have taken the 55.
    EXPECT_EQ (rig.chooserCalls, choosers + 1);
    EXPECT_EQ (gateIn (songA), 33);
    EXPECT_EQ (gateIn (songB), 77);
    EXPECT_EQ (gateIn (copy), 77);
}

// The same factory file is tried under its own path and under one through a link in the user
// folder. Both times SAVE must be disabled in the menus, and calling it anyway must open the
// chooser and leave the file's text unchanged.
TEST (PresetSave, aFactoryPresetIsNeverWrittenWhateverTheStateSays)
{
    Rig rig;
    const auto glass = rig.factory.getChildFile ("Keys").getChildFile (presetFile ("Glass"));
    writePreset (glass, "Glass", true, {}, "1.0.0", 40);
    // As the run command leaves factory content: the file read-only, its folder writable
    // (a save renames a new file over the old one, which the file's own mode does not stop).
    ASSERT_EQ (chmod (glass.getFullPathName().toRawUTF8(), 0444), 0);
    const auto before = glass.loadFileAsString();
    // Through this link the factory file has a path that starts with the user folder, so comparing
    // the beginning of the path would take it for a user preset.
    const auto link = rig.user.getChildFile ("Factory link");
    rig.user.createDirectory();
    ASSERT_TRUE (rig.factory.createSymbolicLink (link, true));
    auto& b = rig.openScanned();

    for (const auto& path : { glass.getFullPathName(), link.getFullPathName() + "/Keys/" + presetFile ("Glass") })
    {
        SCOPED_TRACE (path);
        // What a project state may hold: the factory file named, the header's flag off.
        rig.preset.setName ("Glass");
        rig.preset.setCurrentFile (path);
        rig.preset.getInfo().setReadOnly (false);
        rig.pattern.globalGate = 90;
        rig.preset.setModified (true);
        // The menus are read only after a scan made with this state in place, so that their SAVE
        // entries reflect it.
        ASSERT_TRUE (rig.rescan());

        // Both elements of the braced list need the same type, and the cast makes the root menu's
        // pointer const like the other.
        for (const auto* menu : { &b.getActionsMenu(), static_cast<const juce::PopupMenu*> (b.getPresetMenu().getRootMenu()) })
        {
            const auto* save = findEntry (*menu, VarnPresetSelComp::saveText);
            ASSERT_NE (save, nullptr);
            EXPECT_FALSE (save->isEnabled);
        }

        // Counted anew for each path, since every pass adds a call of its own.
        const int choosers = rig.chooserCalls;
        rig.nextChoice = juce::File();
        b.savePreset();
        EXPECT_EQ (rig.chooserCalls, choosers + 1) << "asked for a new file instead";
        EXPECT_EQ (glass.loadFileAsString(), before);
        // The chooser was cancelled, so nothing has been saved and the changes must still count as
        // unsaved.
        EXPECT_TRUE (rig.preset.isModified());
    }
}

// A failed save must give one message and leave the old file's text, the modified mark and the
// folder's contents as they were.
TEST (PresetSave, aSaveThatCannotWriteSaysSoAndKeepsTheFile)
{
    Rig rig;
    const auto bass = rig.user.getChildFile (presetFile ("Bass"));
    writePreset (bass, "Bass", false, {}, "1.0.0", 50);
    const auto before = bass.loadFileAsString();
    auto& b = rig.openScanned();
    Messages messages;
    messages.attach (b);
    rig.choose ("Bass");

    rig.pattern.globalGate = 80;
    rig.preset.setModified (true);
    {
        // A full disk: no file may grow past a few bytes.
        const TestHelpers::ScopedFileSizeLimit limit (16);
        // The preset is longer than 16 bytes, so it cannot be written in full. The limit ends with
        // this block, before the checks run and the rig is taken down.
        b.savePreset();
    }
    EXPECT_EQ (messages.titles().joinIntoString ("|"), juce::String (PresetBrowserBase::notSavedTitle));
    EXPECT_EQ (bass.loadFileAsString(), before);
    EXPECT_TRUE (rig.preset.isModified());
    // The list must hold Bass alone: a partly written temporary file left beside it would show up
    // here.
    EXPECT_EQ (rig.fileNamesIn (rig.user), juce::StringArray (presetFile ("Bass")));
}

// The chooser opens any folder. One of the user folder's own (a link that stays inside
// counts) is where the preset goes; from anywhere else it goes to the top of the user folder,
// and the musician is told so and where it went. Nothing is written where the choice led.
TEST (PresetSave, saveAsWritesInTheChosenFolderOfTheUserFolderOrSaysWhereItWent)
{
    struct Case
    {
        const char* label;
        // A function rather than a path, because each case gets a new rig and its folders are not
        // known until then.
        std::function<juce::File (const juce::File& user, const juce::File& elsewhere)> chosen;
        juce::String written;   // relative to the user folder
        bool told;
    };
    // For a link the expected path is the one it leads to: "inner/New" must become "Song
    // A/New.SVNPreset", both on disk and as the current file. "ext" also lies in the user folder
    // by name but leads out of it, so it is treated like any path elsewhere.
    const Case cases[] = {
        { "a folder of the user folder", [] (auto& user, auto&) { return user.getChildFile ("Song A/New"); }, "Song A/New.SVNPreset", false },
        { "a new folder typed in the user folder", [] (auto& user, auto&) { return user.getChildFile ("Later/New"); }, "Later/New.SVNPreset", false },
        { "a link that stays in the user folder", [] (auto& user, auto&) { return user.getChildFile ("inner/New"); }, "Song A/New.SVNPreset", false },
        { "a linked folder that leads out", [] (auto& user, auto&) { return user.getChildFile ("ext/New"); }, "New.SVNPreset", true },
        { "the folder above", [] (auto& user, auto&) { return user.getParentDirectory().getChildFile ("New"); }, "New.SVNPreset", true },
        { "the top of the file system", [] (auto&, auto&) { return juce::File ("/New"); }, "New.SVNPreset", true },
        { "a typed path elsewhere", [] (auto&, auto& elsewhere) { return elsewhere.getChildFile ("deep/New"); }, "New.SVNPreset", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        const auto elsewhere = rig.base.getChildFile ("elsewhere");
        writePreset (elsewhere.getChildFile ("Kept.SVNPreset"), "Kept");
        ASSERT_TRUE (rig.user.getChildFile ("Song A").createDirectory());
        LinkLoops::Links links;
        ASSERT_TRUE (LinkLoops::link (elsewhere.getFullPathName(), rig.user.getChildFile ("ext"), links));
        // The target is relative and is resolved from the folder holding the link, so "inner"
        // leads to Song A in the same user folder. "ext" above has the full path of a folder
        // outside.
        ASSERT_TRUE (LinkLoops::link ("Song A", rig.user.getChildFile ("inner"), links));
        auto& b = rig.openScanned();
        Messages messages;
        messages.attach (b);
        // Taken after the scan and with the links in place, so a difference found later can come
        // only from the save.
        const auto elsewhereBefore = LinkLoops::contentsOf (elsewhere);
        const auto aboveBefore = LinkLoops::contentsOf (rig.user.getParentDirectory());

        rig.preset.setModified (true);
        rig.nextChoice = c.chosen (rig.user, elsewhere);
        b.saveAsNewPreset();

        const auto written = rig.user.getChildFile (c.written);
        EXPECT_TRUE (written.existsAsFile()) << written.getFullPathName();
        EXPECT_EQ (rig.preset.getCurrentFile(), written.getFullPathName());
        // Stops the case when the count is wrong, since the checks below read the first message.
        ASSERT_EQ (messages.shown.size(), c.told ? 1u : 0u) << messages.titles().joinIntoString (", ");
        if (c.told)
        {
            EXPECT_EQ (messages.shown[0].title, PresetBrowserBase::savedInUserFolderTitle);
            EXPECT_TRUE (messages.shown[0].text.contains ("Presets are saved in the user folder")) << messages.shown[0].text;
            EXPECT_TRUE (messages.shown[0].text.contains (written.getFullPathName())) << messages.shown[0].text;
        }
        EXPECT_EQ (LinkLoops::contentsOf (elsewhere).joinIntoString ("\n"), elsewhereBefore.joinIntoString ("\n"));
        EXPECT_EQ (LinkLoops::contentsOf (rig.user.getParentDirectory()).joinIntoString ("\n"), aboveBefore.joinIntoString ("\n"));
        // The top of the file system is outside the rig's folders, so a stray file there is looked
        // for by itself.
        EXPECT_FALSE (juce::File ("/New.SVNPreset").exists());
    }
}

// A choice outside that meets a preset of its name in the user folder: the replace question
// says where the preset goes, and no second notice follows it.
TEST (PresetSave, saveAsFromOutsideAsksAboutTheFileItWillReallyReplace)
{
    // Both answers are tried: Cancel must leave the existing file at 50, and Replace must bring it
    // to 80.
    for (const int answer : { 0, 1 })
    {
        SCOPED_TRACE (answer);
        Rig rig;
        const auto existing = rig.user.getChildFile (presetFile ("New"));
        writePreset (existing, "New", false, {}, "1.0.0", 50);
        auto& b = rig.openScanned();
        Messages messages;
        messages.answer = answer;
        messages.attach (b);

        rig.pattern.globalGate = 80;
        rig.nextChoice = juce::File ("/New");
        b.saveAsNewPreset();

        // The exact match allows one message only. A notice about the user folder after the
        // question would add a second title behind a "|" and fail here, so the question's own text
        // has to carry that information.
        ASSERT_EQ (messages.titles().joinIntoString ("|"), PresetBrowserBase::replaceTitle);
        EXPECT_TRUE (messages.shown[0].text.contains ("Presets are saved in the user folder")) << messages.shown[0].text;
        EXPECT_TRUE (messages.shown[0].text.contains (existing.getFullPathName())) << messages.shown[0].text;
        EXPECT_EQ (gateIn (existing), answer == 1 ? 80 : 50);
        EXPECT_FALSE (juce::File ("/New.SVNPreset").exists());
    }
}
