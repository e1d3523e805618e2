// The walk below a preset folder: it asks for a stop while it lists the folders (not only
// once the listing is done) and enters each real folder once, however links lead to it.
#include "PresetTestSupport.h"
#include "presets/FolderNode.h"
#include "presets/PresetSelection.h"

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
