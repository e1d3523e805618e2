// The star of a preset the listing never renames (another's file through a link, a file
// made read-only) whose file is named otherwise than the name stored in it: its copy in the
// favourites folder is one the listing leaves as it is, so one click stars it, the star
// stays through later listings, and the next click takes star and copy away again.
#include "BrowserRig.h"
#include "presets/Favourites.h"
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
}

TEST (PresetStar, aPresetWhoseFileIsNamedOtherwiseIsStarredOnceAndUnstarredWhole)
{
    struct Case
    {
        const char* label;
        bool throughLink;  // else a read-only file in the user folder
    };
    const Case cases[] = { { "another's preset through a link out of the user folder", true },
                           { "a read-only user preset", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        const auto outside = rig.base.getChildFile ("outside");
        LinkLoops::Links links;
        juce::File file;
        if (c.throughLink)
        {
            writePreset (outside.getChildFile ("outside-beat.SVNPreset"), "Outside Beat");
            ASSERT_TRUE (LinkLoops::link (outside.getFullPathName(), rig.user.getChildFile ("ext"), links));
            file = rig.user.getChildFile ("ext").getChildFile ("outside-beat.SVNPreset");
        }
        else
        {
            file = rig.user.getChildFile ("odd file name.SVNPreset");
            writePreset (file, "Outside Beat");
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        }
        const auto fileBytes = file.loadFileAsString();
        auto& b = rig.openScanned();
        rig.choose ("Outside Beat");
        ASSERT_EQ (rig.preset.getCurrentFile(), file.getFullPathName());
        const auto outsideBefore = everythingBelow (outside);

        b.toggleFavourite();
        EXPECT_TRUE (b.isInFavourites());
        for (int listing = 0; listing < 2; ++listing)
        {
            ASSERT_TRUE (rig.rescan());
            b.syncFavouriteFlag();
            EXPECT_TRUE (b.isInFavourites()) << "the star stays after listing " << listing;
        }
        EXPECT_EQ (rig.fileNamesIn (rig.favourites).joinIntoString (", "), presetFile ("Outside Beat"));
        EXPECT_EQ (recordOf (rig.favourites).joinIntoString ("\n"),
                   presetFile ("Outside Beat") + " -> " + file.getFullPathName())
            << "the record names the copy that is there and the file it came from";

        b.toggleFavourite();
        EXPECT_FALSE (b.isInFavourites());
        ASSERT_TRUE (rig.rescan());
        b.syncFavouriteFlag();
        EXPECT_FALSE (b.isInFavourites());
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
