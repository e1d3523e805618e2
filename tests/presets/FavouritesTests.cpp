// The favourites folder holds copies of preset files. A star copies only a preset file,
// and neither a star nor its removal ever deletes the only copy of saved work.
#include "PresetTestSupport.h"
#include "platform/FileNames.h"
#include "presets/Favourites.h"
#include "support/FileSizeLimit.h"
#include <sys/stat.h>

using namespace PresetTests;
namespace Favourites = ZB::Presets::Favourites;

namespace
{
    // Each test gets its own temporary folder. base has to be declared before user and favourites,
    // because members are initialised in that order and both paths are built from it. getChildFile
    // forms a path without creating it, so neither folder exists until something is written there.
    struct Folders
    {
        juce::File base = TestHelpers::makeTempFolder ("favourites");
        juce::File user = base.getChildFile ("User");
        juce::File favourites = base.getChildFile ("Favourites");

        juce::File write (const juce::File& folder, const juce::String& fileName, const juce::String& text) const
        {
            const auto file = folder.getChildFile (fileName);
            file.getParentDirectory().createDirectory();
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // would not compile in a function that returns a File.
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        /** Every file outside the favourites folder that holds exactly this text. */
        int copiesOutside (const juce::String& text) const
        {
            int n = 0;
            // Searches the subfolders of User as well, but nothing beside it, so a source placed
            // in Factory is not counted.
            for (auto& f : user.findChildFiles (juce::File::findFiles, true, "*"))
                n += f.loadFileAsString() == text ? 1 : 0;
            return n;
        }
    };
}

TEST (Favourites, aStarCopiesOnlyARegularFileWithinTheGuardsLimitAndReadsNothingElse)
{
    Folders folders;
    const auto pipe = folders.base.getChildFile ("pipe.SVNPreset");
    // An ordinary open for reading waits until a writer appears, so a star has to find out that
    // the source is a pipe without waiting on it.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = folders.base.getChildFile ("huge.SVNPreset");
    ASSERT_TRUE (huge.create().wasOk());
    // Sets the length to one byte over the limit without writing that much data. The cast comes
    // first so that the addition is done in off_t.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), (off_t) Favourites::maxCopyBytes() + 1), 0);
    // The folder, like the pipe, carries the preset extension, so its name cannot be what rules it
    // out.
    const auto folder = folders.base.getChildFile ("folder.SVNPreset");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    struct Case { const char* label; juce::File source; bool copied; };
    const Case cases[] = {
        { "a preset file", folders.write (folders.user, "Bass.SVNPreset", "bass"), true },
        { "an endless device", juce::File ("/dev/zero"), false },
        { "a pipe without a writer", pipe, false },
        { "a file over the limit", huge, false },
        { "a folder", folder, false },
        { "a missing file", folders.base.getChildFile ("gone.SVNPreset"), false },
        { "no file", juce::File(), false },
    };

    for (const auto& c : cases)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (Favourites::add (c.source, folders.favourites, folders.user), c.copied) << c.label;
        // Refusals are timed too: a source like /dev/zero has no end, so it has to be turned down
        // without trying to read it all.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << c.label;
        EXPECT_EQ (ZB::childOf (folders.favourites, c.source.getFileName()).existsAsFile(), c.copied) << c.label;
    }
    EXPECT_EQ (ZB::childOf (folders.favourites, "Bass.SVNPreset").loadFileAsString(), "bass");
}

TEST (Favourites, removingAStarNeverDeletesTheOnlyCopyOfSavedWork)
{
    struct Case
    {
        const char* label;
        juce::String original;    // text of the user file of that name; empty: none
        juce::String favourite;   // text of the copy
        juce::StringArray userFilesAfter;
    };
    const Case cases[] = {
        { "the copy equals its original", "groove", "groove", { "Groove.SVNPreset" } },
        { "the copy holds newer work", "groove", "edited", { "Groove(1).SVNPreset", "Groove.SVNPreset" } },
        { "the original is gone", {}, "edited", { "Groove.SVNPreset" } },
    };

    for (const auto& c : cases)
    {
        Folders folders;
        const auto original = folders.user.getChildFile ("Groove.SVNPreset");
        if (c.original.isNotEmpty())
            folders.write (folders.user, original.getFileName(), c.original);
        // Written straight into the folder and not through add, so there is no origin record and
        // remove learns the original from its argument.
        const auto copy = folders.write (folders.favourites, "Groove.SVNPreset", c.favourite);

        // remove returns the user file that holds the favourite's text afterwards: the original if
        // the two are equal, otherwise the file the copy was kept as. For "groove" and "edited"
        // that is Groove(1).SVNPreset.
        const auto kept = Favourites::remove (copy, original, folders.user);
        EXPECT_FALSE (copy.exists()) << c.label;
        EXPECT_EQ (kept.loadFileAsString(), c.favourite) << c.label;
        EXPECT_EQ (folders.copiesOutside (c.favourite), 1) << c.label;
        EXPECT_EQ (fileNamesIn (folders.user), c.userFilesAfter) << c.label;
        if (c.original.isNotEmpty())
            EXPECT_EQ (original.loadFileAsString(), c.original) << c.label;
    }
}

TEST (Favourites, aStarOverADifferentFavouriteOfTheSameNameKeepsTheOldOne)
{
    Folders folders;
    const auto factoryBass = folders.write (folders.base.getChildFile ("Factory"), "Bass.SVNPreset", "factory bass");
    // No other file holds this text, so overwriting it would lose it; add has to keep it in User
    // before the factory copy takes its name.
    folders.write (folders.favourites, "Bass.SVNPreset", "my edited bass");

    ASSERT_TRUE (Favourites::add (factoryBass, folders.favourites, folders.user));
    EXPECT_EQ (folders.favourites.getChildFile ("Bass.SVNPreset").loadFileAsString(), "factory bass");
    EXPECT_EQ (folders.copiesOutside ("my edited bass"), 1);
}

TEST (Favourites, aSavedPresetsFavouriteFollowsIt)
{
    Folders folders;
    const auto saved = folders.write (folders.user, "Lead.SVNPreset", "new");
    const auto copy = folders.write (folders.favourites, "Lead.SVNPreset", "old");
    const auto other = folders.write (folders.user, "Pad.SVNPreset", "pad");

    Favourites::follow (saved, folders.favourites, folders.user);
    Favourites::follow (other, folders.favourites, folders.user);
    EXPECT_EQ (copy.loadFileAsString(), "new");
    EXPECT_FALSE (folders.favourites.getChildFile ("Pad.SVNPreset").exists());
}

TEST (Favourites, aCopyStandsForTheFileItWasStarredFromAmongFilesOfItsName)
{
    Folders folders;
    const auto songA = folders.write (folders.user.getChildFile ("Song A"), "Groove.SVNPreset", "a");
    const auto songB = folders.write (folders.user.getChildFile ("Song B"), "Groove.SVNPreset", "b");
    const auto copy = folders.favourites.getChildFile ("Groove.SVNPreset");

    // Both songs share a file name, so the copy's name fits either. add records songB as the
    // origin, and that record decides the checks below.
    ASSERT_TRUE (Favourites::add (songB, folders.favourites, folders.user));
    EXPECT_EQ (Favourites::originOf (copy, folders.user), songB);
    EXPECT_TRUE (Favourites::isStarred (songB, folders.favourites));
    EXPECT_TRUE (Favourites::isStarred (copy, folders.favourites));
    EXPECT_FALSE (Favourites::isStarred (songA, folders.favourites));

    // Only the file it stands for is followed.
    songA.replaceWithText ("a, edited");
    Favourites::follow (songA, folders.favourites, folders.user);
    EXPECT_EQ (copy.loadFileAsString(), "b");
    songB.replaceWithText ("b, edited");
    Favourites::follow (songB, folders.favourites, folders.user);
    EXPECT_EQ (copy.loadFileAsString(), "b, edited");

    // Without its record the name is all there is: two files of it tell nothing.
    ASSERT_TRUE (Favourites::originsFile (folders.favourites).deleteFile());
    EXPECT_EQ (Favourites::originOf (copy, folders.user), juce::File());
    songB.deleteFile();
    // With songB gone a single file of that name is left, so the name is enough again.
    EXPECT_EQ (Favourites::originOf (copy, folders.user), songA);

    // Removing the star forgets the record with the copy.
    ASSERT_TRUE (Favourites::add (songA, folders.favourites, folders.user));
    Favourites::remove (copy, songA, folders.user);
    EXPECT_FALSE (copy.exists());
    // The record held one entry, so its file goes with it rather than staying behind empty.
    EXPECT_FALSE (Favourites::originsFile (folders.favourites).exists());
}

TEST (Favourites, aStarThatCannotBeWrittenLeavesNoPartOfACopy)
{
    Folders folders;
    // 200 bytes, and 240 for the edited pad below, so both copies run past the 16 byte limit set
    // later.
    const auto lead = folders.write (folders.user, "Lead.SVNPreset", juce::String::repeatedString ("lead ", 40));
    const auto pad = folders.write (folders.user, "Pad.SVNPreset", "pad");
    // Pad is starred while there is still room, so that follow later has an existing copy to
    // update and fail on.
    ASSERT_TRUE (Favourites::add (pad, folders.favourites, folders.user));
    const auto padCopy = folders.favourites.getChildFile ("Pad.SVNPreset");
    pad.replaceWithText (juce::String::repeatedString ("pad, edited ", 20));

    {
        // A full disk: no file may grow past a few bytes.
        const TestHelpers::ScopedFileSizeLimit limit (16);
        EXPECT_FALSE (Favourites::add (lead, folders.favourites, folders.user));
        Favourites::follow (pad, folders.favourites, folders.user);
    }
    EXPECT_FALSE (folders.favourites.getChildFile ("Lead.SVNPreset").exists());
    // The old 3 byte copy is still whole: a failed update must leave the earlier text, so the new
    // text cannot simply be written over it in place.
    EXPECT_EQ (padCopy.loadFileAsString(), "pad");
    // No partly written or temporary file is left either. The origin record is not in the list
    // because it lies beside the Favourites folder, not in it.
    EXPECT_EQ (fileNamesIn (folders.favourites), juce::StringArray ("Pad.SVNPreset"));
}

// A record the guard refuses is kept beside it, as refused settings files are, before the
// next star or un-star writes a new one: the origins it held stay on disk for the user.
TEST (Favourites, aRefusedRecordIsKeptBesideItBeforeANewOneIsWritten)
{
    // Three ways to be refused: XML cut off before its end, a document type declaration, and an
    // unexpected root element.
    const char* const refusedRecords[] = {
        "<FavouriteOrigins><Copy file=\"Lead.SVNPreset\" origin=\"/songs/Lead.SVNPreset\"/>",   // cut off
        "<!DOCTYPE x><FavouriteOrigins/>",
        "<SomethingElse/>",
    };
    struct Case { const char* label; bool star; };
    const Case cases[] = { { "a star", true }, { "an un-star", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Folders folders;
        const auto pad = folders.write (folders.user, "Pad.SVNPreset", "pad");
        ASSERT_TRUE (Favourites::add (pad, folders.favourites, folders.user));
        const auto record = Favourites::originsFile (folders.favourites);
        const auto padCopy = folders.favourites.getChildFile ("Pad.SVNPreset");

        juce::StringArray keptNames;
        for (int i = 0; i < (int) std::size (refusedRecords); ++i)
        {
            ASSERT_TRUE (record.replaceWithText (refusedRecords[i]));
            if (c.star)
                ASSERT_TRUE (Favourites::add (pad, folders.favourites, folders.user));
            else
                Favourites::remove (padCopy, pad, folders.user);

            // The first kept file ends in .refused, the next in .refused.2 and .refused.3, so a
            // later refusal does not overwrite an earlier one.
            const auto kept = record.getSiblingFile (record.getFileName() + ".refused" + (i == 0 ? juce::String() : "." + juce::String (i + 1)));
            EXPECT_EQ (kept.loadFileAsString(), refusedRecords[i]) << i;
            keptNames.add (kept.getFileName());
            // The un-star removed the copy, so Pad is starred again to give the next round
            // something to remove.
            if (c.star)
                EXPECT_EQ (Favourites::originOf (padCopy, folders.user), pad) << "a new record is written";
            else
                ASSERT_TRUE (Favourites::add (pad, folders.favourites, folders.user));
        }
        // By now an add has written a fresh record in both cases, so base holds it, the three kept
        // files and Favourites. User is left out below, and comparing the full list shows that
        // nothing else was left behind.
        keptNames.add (record.getFileName());
        keptNames.add ("Favourites");
        keptNames.sort (false);
        juce::StringArray present;
        for (auto& f : folders.base.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (f != folders.user)
                present.add (f.getFileName());
        present.sort (false);
        EXPECT_EQ (present, keptNames);
    }
}
