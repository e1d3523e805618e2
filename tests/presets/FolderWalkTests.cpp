// The walk below a preset folder: it asks for a stop while it lists the folders (not only
// once the listing is done) and enters each real folder once, however links lead to it.
#include "PresetTestSupport.h"
#include "presets/Favourites.h"
#include "presets/FolderNode.h"
#include "presets/PresetSelection.h"
#include "support/LinkLoops.h"

using namespace PresetTests;

namespace
{
    int countFiles (const FolderNode& node)
    {
        int n = 0;
        for (auto& child : node.children)
            n += child.folder.isDirectory() ? countFiles (child) : 1;
        return n;
    }

    juce::StringArray folderNames (const FolderNode& node)
    {
        juce::StringArray names;
        for (auto& child : node.children)
            if (child.folder.isDirectory())
                names.add (child.folder.getFileName());
        return names;
    }
}

TEST (FolderWalk, eachRealFolderIsEnteredOnceHoweverLinksLeadToIt)
{
    const auto root = TestHelpers::makeTempFolder ("walk-links");
    writeRawPreset (root.getChildFile ("A/a.SVNPreset"), "a");
    writeRawPreset (root.getChildFile ("B/b.SVNPreset"), "b");
    ASSERT_TRUE (root.getChildFile ("A").createSymbolicLink (root.getChildFile ("Z link to A"), true));
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("B/loop to root"), true));
    ASSERT_TRUE (root.getChildFile ("B").createSymbolicLink (root.getChildFile ("A/link to B"), true));

    const FolderNode node (root, "*");
    EXPECT_EQ (countFiles (node), 2);
    EXPECT_EQ (folderNames (node), juce::StringArray ("A", "B"));

    TestPreset preset;
    int counter = 0, selected = -4;
    juce::PopupMenu parent;
    const Reader reader = [&preset] (const juce::File& f) { return readPatternPresetDescription (f, preset); };
    const Tree tree (&preset.getInfo(), root.getFullPathName(), &counter, &selected, &parent, &reader, {});
    EXPECT_EQ (counter, 2);
}

TEST (FolderWalk, aStopIsAskedWhileTheFoldersAreListed)
{
    const auto root = TestHelpers::makeTempFolder ("walk-stop");
    constexpr int folders = 20, filesPerFolder = 1000;
    for (int f = 0; f < folders; ++f)
    {
        const auto folder = root.getChildFile ("F" + juce::String (f));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (int i = 0; i < filesPerFolder; ++i)
            ASSERT_TRUE (folder.getChildFile (juce::String (i) + ".SVNPreset").create().wasOk());
    }

    // A stop that is already requested: the listing ends at its next question, long before
    // the 20,000 files are listed.
    int asked = 0;
    const FolderNode node (root, "*", [&] { ++asked; return true; });
    EXPECT_GE (asked, 1);
    EXPECT_LT (countFiles (node), folders * filesPerFolder);

    const FolderNode whole (root, "*");
    EXPECT_EQ (countFiles (whole), folders * filesPerFolder);
}

// `ln -s . a; ln -s . b` make the paths below a folder endless (a/b/a/...), and a link to a
// sibling folder shows its files twice to a walk that follows links: each walk below a preset
// folder returns and finds each preset once.
TEST (FolderWalk, eachWalkBelowAPresetFolderReturnsAndFindsEachPresetOnce)
{
    const auto base = TestHelpers::makeTempFolder ("walk-loops");
    const auto user = base.getChildFile ("User");
    const auto groove = user.getChildFile ("Song A").getChildFile ("Groove.SVNPreset");
    writeRawPreset (groove, "Groove");
    writeRawPreset (user.getChildFile ("Bass.SVNPreset"), "Bass");

    // A favourite starred before the favourites kept a record of where each came from.
    const auto copy = base.getChildFile ("Favourites").getChildFile ("Groove.SVNPreset");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (groove.copyFileTo (copy));

    struct Case
    {
        const char* walk;
        std::function<juce::StringArray()> run;
        juce::StringArray found;
    };
    const auto paths = [] (const juce::Array<juce::File>& files)
    {
        juce::StringArray p;
        for (auto& f : files)
            p.add (f.getFullPathName());
        return p;
    };
    const Case cases[] = {
        { "the files of a name", [&] { return paths (ZB::Presets::Favourites::findNamed (user, "Groove.SVNPreset")); },
          { groove.getFullPathName() } },
        { "the file a favourite without a record stands for",
          [&] { return juce::StringArray (ZB::Presets::Favourites::originOf (copy, user).getFullPathName()); },
          { groove.getFullPathName() } },
        { "the listing", [&]
          {
              TestPreset preset;
              int counter = 0, selected = -4;
              juce::PopupMenu parent;
              const Reader reader = [&preset] (const juce::File& f) { return readPatternPresetDescription (f, preset); };
              const Tree tree (&preset.getInfo(), user.getFullPathName(), &counter, &selected, &parent, &reader, {});
              juce::StringArray listed;
              for (auto& d : tree.getAllDescriptions())
                  listed.add (d.file);
              listed.sort (false);
              return listed;
          },
          { user.getChildFile ("Bass.SVNPreset").getFullPathName(), groove.getFullPathName() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.walk);
        // Made again for each walk: a walk that had to be stopped took them away.
        LinkLoops::Links links;
        ASSERT_TRUE (LinkLoops::loopBack (user, links));
        ASSERT_TRUE (LinkLoops::loopBack (groove.getParentDirectory(), links));
        ASSERT_TRUE (LinkLoops::link ("Song A", user.getChildFile ("Song A again"), links));

        juce::StringArray found;
        EXPECT_TRUE (LinkLoops::walkReturns (links, [&] { found = c.run(); }));
        LinkLoops::remove (links);
        // A walk that followed the links finds thousands: only the first two are worth showing.
        EXPECT_EQ (found.size(), c.found.size()) << found[0] << " | " << found[1];
        if (found.size() == c.found.size())
            EXPECT_EQ (found, c.found);
    }
}
