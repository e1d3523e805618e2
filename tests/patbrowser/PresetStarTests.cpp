// The star of a preset the listing never renames (another's file through a link, a file
// made read-only) whose file is named otherwise than the name stored in it: its copy in the
// favourites folder is one the listing leaves as it is, so one click stars it, the star
// stays through later listings, and the next click takes star and copy away again. So also
// when the stored name can be no file name, when another preset has that name, and when the
// preset was renamed outside the program while it was starred.
#include "BrowserRig.h"
#include "presets/Favourites.h"
#include "platform/FileNames.h"
#include "platform/FilePermissions.h"
#include "support/LinkLoops.h"
#include <sys/stat.h>

using namespace BrowserTest;
namespace Favourites = ZB::Presets::Favourites;

namespace
{
    /** Each entry of the favourites' record as "copy -> origin". */
    juce::StringArray recordOf (const juce::File& favourites)
    {
        juce::StringArray entries;
        const auto xml = juce::XmlDocument::parse (Favourites::originsFile (favourites));
        if (xml != nullptr)
            for (auto* entry : xml->getChildIterator())
                entries.add (entry->getStringAttribute ("file") + " -> " + entry->getStringAttribute ("origin"));
        return entries;
    }

    /** Every file below the folder, hidden ones included, links not followed, as "path: bytes". */
    juce::StringArray everythingBelow (const juce::File& folder)
    {
        juce::StringArray entries;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories,
                                                    true, "*", juce::File::FollowSymlinks::no))
            entries.add (f.getRelativePathFrom (folder) + ": " + (f.isDirectory() || f.isSymbolicLink() ? juce::String ("<folder or link>")
                                                                                                        : f.loadFileAsString()));
        entries.sort (false);
        return entries;
    }

    /** Chooses the nth drop-down entry of that text (sub-menus included), as a click would. */
    void chooseNth (Rig& rig, const juce::String& text, int nth)
    {
        auto& menu = rig.browser->getPresetMenu();
        for (int i = 0, seen = 0; i < menu.getNumItems(); ++i)
            if (menu.getItemText (i) == text && seen++ == nth)
            {
                menu.setSelectedId (menu.getItemId (i), juce::sendNotificationSync);
                return;
            }
        FAIL() << "no entry " << nth << " of " << text;
    }

    /** A name longer than a file name may be: no file of the favourites can carry it. */
    const juce::String longName = juce::String::repeatedString ("Long Beat ", 30).trim();

    /** Clicks the star, and sees it filled (or hollow) at once and after two listings. */
    void clickStar (Rig& rig, bool filled)
    {
        auto& b = *rig.browser;
        b.toggleFavourite();
        EXPECT_EQ (b.isInFavourites(), filled) << "right after the click";
        for (int listing = 0; listing < 2; ++listing)
        {
            ASSERT_TRUE (rig.rescan());
            b.syncFavouriteFlag();
            EXPECT_EQ (b.isInFavourites(), filled) << "after listing " << listing;
        }
    }
}

TEST (PresetStar, aPresetWhoseFileIsNamedOtherwiseIsStarredOnceAndUnstarredWhole)
{
    struct Case
    {
        const char* label;
        bool throughLink;  // else a read-only file in the user folder
        juce::String storedName, copyStem;
    };
    const Case cases[] = {
        { "another's preset through a link out of the user folder", true, "Outside Beat", "Outside Beat" },
        { "a read-only user preset", false, "Outside Beat", "Outside Beat" },
        { "through a link, a stored name with a separator", true, "Beat/Two", "Beat_Two" },
        { "read-only, a stored name with a separator", false, "Beat/Two", "Beat_Two" },
        { "through a link, a stored name longer than a file name", true, longName, longName.substring (0, ZB::maxFileNameBytes).trimEnd() },
        { "read-only, a stored name longer than a file name", false, longName, longName.substring (0, ZB::maxFileNameBytes).trimEnd() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        const auto outside = rig.base.getChildFile ("outside");
        LinkLoops::Links links;
        juce::File file;
        if (c.throughLink)
        {
            writePreset (outside.getChildFile ("outside-beat.SVNPreset"), c.storedName);
            ASSERT_TRUE (LinkLoops::link (outside.getFullPathName(), rig.user.getChildFile ("ext"), links));
            file = rig.user.getChildFile ("ext").getChildFile ("outside-beat.SVNPreset");
        }
        else
        {
            file = rig.user.getChildFile ("odd file name.SVNPreset");
            writePreset (file, c.storedName);
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        }
        const auto fileBytes = file.loadFileAsString();
        rig.openScanned();
        rig.choose (c.storedName);
        ASSERT_EQ (rig.preset.getCurrentFile(), file.getFullPathName());
        const auto outsideBefore = everythingBelow (outside);

        clickStar (rig, true);
        EXPECT_EQ (rig.fileNamesIn (rig.favourites).joinIntoString (", "), presetFile (c.copyStem));
        EXPECT_EQ (recordOf (rig.favourites).joinIntoString ("\n"),
                   presetFile (c.copyStem) + " -> " + file.getFullPathName())
            << "the record names the copy that is there and the file it came from";

        clickStar (rig, false);
        EXPECT_EQ (rig.fileNamesIn (rig.favourites).joinIntoString (", "), "");
        EXPECT_EQ (recordOf (rig.favourites).size(), 0);
        EXPECT_EQ (rig.preset.getCurrentFile(), file.getFullPathName());

        // The preset's own file, and all that lies outside, as they were.
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.loadFileAsString(), fileBytes);
        EXPECT_EQ (everythingBelow (outside).joinIntoString ("\n"), outsideBefore.joinIntoString ("\n"));
        EXPECT_EQ (rig.fileNamesIn (rig.user).joinIntoString (", "), c.throughLink ? "" : file.getFileName())
            << "no copy kept in the user folder: the preset still holds the same bytes";
    }
}

// Two presets of one stored name (of one file name, too, in two folders): each has a favourite
// of its own, neither takes the other's star, and each star goes with its own copy alone.
TEST (PresetStar, twoPresetsOfOneNameEachHaveAFavouriteOfTheirOwn)
{
    struct Case
    {
        const char* label;
        const char* first;   // paths below the user folder
        const char* second;
        bool readOnly;
    };
    const Case cases[] = {
        { "read-only presets of one stored name", "Song A/first.SVNPreset", "Song B/second.SVNPreset", true },
        { "presets of one file name in two folders", "Song A/Groove.SVNPreset", "Song B/Groove.SVNPreset", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        const juce::File files[] = { rig.user.getChildFile (c.first), rig.user.getChildFile (c.second) };
        juce::StringArray bytes;
        for (int i = 0; i < 2; ++i)
        {
            writePreset (files[i], "Groove", false, {}, "1.0.0", 40 + i);
            if (c.readOnly)
                ASSERT_EQ (chmod (files[i].getFullPathName().toRawUTF8(), 0444), 0);
            bytes.add (files[i].loadFileAsString());
        }
        auto& b = rig.openScanned();

        for (int i = 0; i < 2; ++i)
        {
            chooseNth (rig, "Groove", i);
            ASSERT_EQ (rig.preset.getCurrentFile(), files[i].getFullPathName());
            clickStar (rig, true);
        }
        EXPECT_EQ (recordOf (rig.favourites).size(), 2) << recordOf (rig.favourites).joinIntoString ("\n");
        EXPECT_EQ (rig.fileNamesIn (rig.favourites).size(), 2) << rig.fileNamesIn (rig.favourites).joinIntoString (", ");
        for (int i = 0; i < 2; ++i)
        {
            rig.preset.setCurrentFile (files[i].getFullPathName());
            b.syncFavouriteFlag();
            EXPECT_TRUE (b.isInFavourites()) << "the star of preset " << i << " stays";
            const auto copy = Favourites::copyOf (files[i], rig.favourites);
            EXPECT_EQ (gateIn (copy), 40 + i) << "its copy is of its own pattern";
        }

        // The first one's star goes with its copy alone; then the second's.
        for (int i = 0; i < 2; ++i)
        {
            rig.preset.setCurrentFile (files[i].getFullPathName());
            b.syncFavouriteFlag();
            clickStar (rig, false);
            EXPECT_EQ (rig.fileNamesIn (rig.favourites).size(), 1 - i);
            EXPECT_EQ (recordOf (rig.favourites).size(), 1 - i);
            if (i == 0)
            {
                rig.preset.setCurrentFile (files[1].getFullPathName());
                b.syncFavouriteFlag();
                EXPECT_TRUE (b.isInFavourites()) << "the other one keeps its star";
            }
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (files[i].loadFileAsString(), bytes[i]);
        EXPECT_EQ (everythingBelow (rig.user).size(), 4) << "two folders and their presets, no copy kept beside them: "
                                                          << everythingBelow (rig.user).joinIntoString (", ");
    }
}

// A starred preset renamed (or moved) outside the program holds the work its favourite holds:
// taking the star away writes nothing, neither at the old name nor anywhere in the user folder.
TEST (PresetStar, unstarringAPresetRenamedOutsideTheProgramWritesNoCopy)
{
    struct Case { const char* label; bool throughLink; const char* renamedTo; const char* userAfter; };
    const Case cases[] = {
        { "a read-only user preset renamed", false, "renamed.SVNPreset", "renamed.SVNPreset" },
        { "a read-only user preset moved into a folder", false, "Elsewhere/odd file name.SVNPreset",
          "Elsewhere/odd file name.SVNPreset, Elsewhere" },
        { "another's preset through a link renamed", true, "renamed.SVNPreset", "ext" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        const auto outside = rig.base.getChildFile ("outside");
        LinkLoops::Links links;
        juce::File file, renamed;
        if (c.throughLink)
        {
            writePreset (outside.getChildFile ("outside-beat.SVNPreset"), "Outside Beat");
            ASSERT_TRUE (LinkLoops::link (outside.getFullPathName(), rig.user.getChildFile ("ext"), links));
            file = rig.user.getChildFile ("ext").getChildFile ("outside-beat.SVNPreset");
            renamed = outside.getChildFile (c.renamedTo);
        }
        else
        {
            file = rig.user.getChildFile ("odd file name.SVNPreset");
            writePreset (file, "Outside Beat");
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
            renamed = rig.user.getChildFile (c.renamedTo);
        }
        const auto bytes = file.loadFileAsString();
        rig.openScanned();
        rig.choose ("Outside Beat");
        clickStar (rig, true);

        renamed.getParentDirectory().createDirectory();
        ASSERT_EQ (std::rename (file.getFullPathName().toRawUTF8(), renamed.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (rig.rescan());
        clickStar (rig, false);

        EXPECT_FALSE (file.exists()) << "nothing is written where the preset was";
        EXPECT_EQ (rig.fileNamesIn (rig.favourites).joinIntoString (", "), "");
        EXPECT_EQ (recordOf (rig.favourites).size(), 0);
        juce::StringArray userAfter;
        for (const auto& entry : everythingBelow (rig.user))
            userAfter.add (entry.upToFirstOccurrenceOf (": ", false, false));
        EXPECT_EQ (userAfter.joinIntoString (", "), c.userAfter) << "no copy beside the renamed preset";
        EXPECT_EQ (renamed.loadFileAsString(), bytes);
        if (! c.throughLink)
            EXPECT_TRUE (ZB::isReadOnlyFile (renamed)) << "it stays read-only";
    }
}
