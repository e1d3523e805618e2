// The walk below a preset folder: it asks for a stop while it lists the folders (not only
// once the listing is done), enters each real folder once, however links lead to it, and
// keeps to the folder: a link to a folder that holds it is not followed, and what a link
// leads to elsewhere is listed and read, never renamed or rewritten.
#include "PresetTestSupport.h"
#include "platform/FolderWalk.h"
#include "presets/Favourites.h"
#include "presets/FolderNode.h"
#include "presets/PresetSelection.h"
#include "support/LinkLoops.h"
#include <filesystem>
#include <map>
#include <sys/stat.h>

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

    /** The folders the walk entered, the node's own included. */
    int countFolders (const FolderNode& node)
    {
        int n = node.isFolder ? 1 : 0;
        for (auto& child : node.children)
            n += child.isFolder ? countFolders (child) : 0;
        return n;
    }

    juce::String realPathOf (const juce::File& file)
    {
        std::error_code error;
        const auto real = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
        return error ? juce::String() : juce::String (real.string());
    }

    /** Every entry below the folder that is no link, by path from it, with its bytes
        (a folder's are empty): links are not followed, so a walk that followed the test's
        own links cannot make this endless. */
    std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> contents;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        {
            const juce::File file (juce::String (entry.path().string()));
            juce::MemoryBlock bytes;
            if (entry.is_regular_file() && ! entry.is_symlink())
                file.loadFileAsData (bytes);
            contents[file.getRelativePathFrom (folder)] = bytes;
        }
        return contents;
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

// A link in the user folder may lead to another project's folder, to a folder that holds the
// user folder ("..", "/") or to a real folder of presets elsewhere. After a listing, what the
// links lead to is as it was, byte for byte and by name, and so is a read-only file of the
// user folder; a folder that holds the user folder is not walked, and each preset is found
// once by name.
TEST (FolderWalk, aWalkKeepsToItsFolderWhereverItsLinksLead)
{
    struct Link
    {
        const char* name;
        const char* target;
    };
    struct Case
    {
        const char* layout;
        std::vector<Link> links;
        /** What the listing shows, by path from the user folder. */
        juce::StringArray listed;
        int folders;
    };
    const Case cases[] = {
        { "a link to another project's folder, and one to a file in it",
          { { "ext", "../../outside" }, { "Solo.SVNPreset", "../../outside/Chorus.SVNPreset" } },
          { "Bass.SVNPreset", "ext/Chorus.SVNPreset", "ext/Verse.SVNPreset", "Groove.SVNPreset", "Old.SVNPreset",
            "Solo.SVNPreset" }, 2 },
        { "a link to /", { { "root", "/" } }, { "Bass.SVNPreset", "Groove.SVNPreset", "Old.SVNPreset" }, 1 },
        { "a link to ..", { { "up", ".." } }, { "Bass.SVNPreset", "Groove.SVNPreset", "Old.SVNPreset" }, 1 },
        { "a link to a real folder of presets elsewhere", { { "factory", "../Factory" } },
          { "Bass.SVNPreset", "factory/Deep.SVNPreset", "Groove.SVNPreset", "Old.SVNPreset" }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);
        const auto base = TestHelpers::makeTempFolder ("walk-out");
        const auto presets = base.getChildFile ("Presets");
        const auto user = presets.getChildFile ("User");
        writeRawPreset (user.getChildFile ("Bass.SVNPreset"), "Bass");
        writeRawPreset (user.getChildFile ("Groove.SVNPreset"), "Groove");
        // Made read-only by its owner, with a stored name that is not its file's.
        const auto old = user.getChildFile ("Old.SVNPreset");
        writeRawPreset (old, "Older");
        ASSERT_EQ (::chmod (old.getFullPathName().toRawUTF8(), 0444), 0);
        // The favourite's own copy, beside the user folder.
        writeRawPreset (presets.getChildFile ("Favourites/Groove.SVNPreset"), "Groove");
        // Another project's presets: two of one stored name, one of them read-only.
        const auto outside = base.getChildFile ("outside");
        writeRawPreset (outside.getChildFile ("Verse.SVNPreset"), "Mine2");
        writeRawPreset (outside.getChildFile ("Chorus.SVNPreset"), "Mine2");
        ASSERT_EQ (::chmod (outside.getChildFile ("Verse.SVNPreset").getFullPathName().toRawUTF8(), 0444), 0);
        // A stored name that is not the file's, which a file of the user folder itself would take.
        writeRawPreset (presets.getChildFile ("Factory/Deep.SVNPreset"), "Deeper");

        LinkLoops::Links links;
        for (const auto& l : c.links)
            ASSERT_TRUE (LinkLoops::link (l.target, user.getChildFile (l.name), links));
        const auto before = contentsOf (base);

        // Reads only this test's files: a walk that wrongly followed the link to "/" must not
        // rename presets elsewhere on the machine.
        const auto realBase = realPathOf (base) + "/";
        TestPreset preset;
        const Reader reader = [&] (const juce::File& f)
        {
            return realPathOf (f).startsWith (realBase) ? readPatternPresetDescription (f, preset) : nullptr;
        };

        juce::StringArray listed;
        int folders = 0;
        EXPECT_TRUE (LinkLoops::walkReturns (links, [&]
        {
            int counter = 0, selected = -4;
            juce::PopupMenu parent;
            const Tree tree (&preset.getInfo(), user.getFullPathName(), &counter, &selected, &parent, &reader, {});
            folders = countFolders (tree.folderNode);
            for (auto& d : tree.getAllDescriptions())
                listed.add (juce::File (d.file).getRelativePathFrom (user));
        }));
        listed.sort (true);
        EXPECT_EQ (listed, c.listed);
        EXPECT_EQ (folders, c.folders);
        EXPECT_TRUE (contentsOf (base) == before) << "a file the links lead to was renamed or rewritten";

        // Each walk visits no more than the listing's files; one more ends it.
        int visited = 0;
        EXPECT_TRUE (LinkLoops::walkReturns (links, [&]
        {
            ZB::forEachFileBelow (user, [&] (const juce::File&) { return ++visited <= c.listed.size(); });
        }));
        EXPECT_EQ (visited, c.listed.size());
        for (const auto& path : c.listed)
        {
            const auto name = juce::File (path).getFileName();
            EXPECT_TRUE (LinkLoops::walkReturns (links, [&]
            {
                EXPECT_EQ (ZB::Presets::Favourites::findNamed (user, name).size(), 1) << name;
            }));
        }
        LinkLoops::remove (links);
        for (const auto& readOnly : { old, outside.getChildFile ("Verse.SVNPreset") })
            ::chmod (readOnly.getFullPathName().toRawUTF8(), 0644);
    }
}
