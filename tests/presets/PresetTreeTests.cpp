/*
 * Checks how a tree lists one preset folder: which files it accepts, how it renames clashing ones,
 * which ids and menu items it gives, and how it orders its descriptions. The whole walk runs while
 * the tree is constructed, so a test prepares its files first, then creates a Scan and reads the
 * results from its members. Those are the shared id counter, the selected id, the parent menu and
 * the tree itself. Because a scan may rename and rewrite files, many tests also look at the folder
 * afterwards.
 */
#include "PresetTestSupport.h"
#include "presets/PresetFiles.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTree.h"
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace PresetTests;

namespace
{
    struct Item { int id; juce::String text; int depth; bool isSubMenu; };

    void collect (const juce::PopupMenu& menu, int depth, std::vector<Item>& out)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            // Added before its contents, so the flat list reads like the menu opened out: a
            // folder, what is in it, then its next sibling.
            out.push_back ({ item.itemID, item.text, depth, item.subMenu != nullptr });
            if (item.subMenu != nullptr)
                collect (*item.subMenu, depth + 1, out);
        }
    }

    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> out;
        collect (menu, 0, out);
        return out;
    }

    /** One tree over a folder, as a selection would build it. */
    struct Scan
    {
        /** With filesRead, counts there each preset file read. */
        explicit Scan (const juce::File& folder, TestPreset& p, ZB::Presets::StopFunction stop = {}, int* filesRead = nullptr)
            : preset (p),
              reader ([this, filesRead] (const juce::File& f)
                      {
                          if (filesRead != nullptr)
                              ++*filesRead;
                          return readPatternPresetDescription (f, preset);
                      }),
              tree (&preset.getInfo(), folder.getFullPathName(), &counter, &selectedId, &parent, &reader, stop)
        {
        }

        // The tree uses the members above it through pointers during its own construction, so it
        // must stay last. A member declared after it would be initialised afterwards, which would
        // reset a counter or id already written, or leave the reader unbuilt when it is called.
        // The reader also captures this, so a Scan must not be copied or moved.
        TestPreset& preset;
        int counter = 0;
        // This start value also means that no listed file is the current preset; it stays when
        // nothing matches.
        int selectedId = -4;
        juce::PopupMenu parent;
        Reader reader;
        Tree tree;
    };

    /** A preset whose file was last changed that many minutes after an hour ago. */
    void writeAged (const juce::File& file, const char* name, int minutes)
    {
        writeRawPreset (file, name);
        // With minutes below 60 the time lies in the past, so a file written again during a scan
        // sorts after these. It is set after the write, which would otherwise replace it.
        const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
        ASSERT_TRUE (file.setLastModificationTime (hourAgo + juce::RelativeTime::minutes (minutes)));
    }

    std::vector<juce::String> namesOf (const std::vector<Description>& descriptions)
    {
        std::vector<juce::String> names;
        for (auto& d : descriptions)
            names.push_back (d.name);
        return names;
    }

    void writeReadOnly (const juce::File& file, const juce::String& name)
    {
        writeRawPreset (file, name);
        // writeRawPreset writes the flag as 0, so the file is parsed and written once more with 1.
        auto xml = juce::XmlDocument::parse (file);
        xml->getChildByName ("Info")->setAttribute ("readOnly", "1");
        xml->writeTo (file);
    }

    /** Makes moving the file fail: a read-only folder, or for root an immutable file. */
    struct ImmovableFile
    {
        explicit ImmovableFile (const juce::File& f) : file (f)
        {
            // Moving a file needs write permission on its folder, not on the file. An ordinary
            // user then fails to create the probe and the folder stays locked. Root passes over
            // the permission bits, so the probe appears and the file flag has to do the job.
            chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0555);
            const auto probe = file.getSiblingFile ("probe");
            if (! probe.create().wasOk())
            {
                ok = true;
                return;
            }
            probe.deleteFile();
            chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
            // This fails where the file system has no such flag or the process may not set it; ok
            // is then false and the test skips itself.
            ok = setImmutable (true);
        }

        ~ImmovableFile()
        {
            // Both locks are undone whichever was used, and the results are ignored. The object
            // must be declared after its TempRoots, so that it is destroyed first and the file can
            // be deleted again.
            setImmutable (false);
            chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
        }

        bool setImmutable (bool on)
        {
            // Read access is enough for the flag calls, and an immutable file could not be opened
            // for writing when its flag is to be cleared.
            const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY);
            if (fd < 0)
                return false;
            int flags = 0;
            bool done = ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
            // The other flags are passed back as they were read. If reading them failed, done is
            // false and this value is never written.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = done && ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
            close (fd);
            return done;
        }

        juce::File file;
        bool ok = false;
    };
}

TEST (PresetTree, twoFilesWithOneHeaderNameGetUniqueFileAndHeaderNames)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("Presets/User");
    writeRawPreset (folder.getChildFile ("a.SVNPreset"), "Song");
    writeRawPreset (folder.getChildFile ("b.SVNPreset"), "Song");

    TestPreset preset;
    Scan scan (folder, preset);

    // One file takes Song; the other finds it taken and gets (1), in its file name and its header
    // alike.
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ({ "Song(1).SVNPreset", "Song.SVNPreset" }));
    EXPECT_EQ (headerName (folder.getChildFile ("Song.SVNPreset")), "Song");
    EXPECT_EQ (headerName (folder.getChildFile ("Song(1).SVNPreset")), "Song(1)");

    // A second scan finds nothing to rename.
    Scan again (folder, preset);
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ({ "Song(1).SVNPreset", "Song.SVNPreset" }));
}

TEST (PresetTree, uniqueNameCases)
{
    struct File { const char* fileName; const char* headerName; bool readOnly; };
    // Files marked readOnly are not renamed, so they serve to occupy a name the other file wants.
    struct Case
    {
        const char* what;
        std::vector<File> files;
        std::vector<const char*> expectedFiles;    // sorted
        std::vector<const char*> expectedNames;    // menu texts in menu order
    };
    // Some traces: Song (2) first loses its suffix but keeps the space before it; if that file
    // name is taken, the number follows the space, giving Song (1). Song (12) is not cut and
    // becomes Song (12)(1). In ../../up/and away the leading dots go and each of the three slashes
    // becomes an underscore, giving _.._up_and away. In v1.2 the .2 is not taken for an extension,
    // so the number follows it: v1.2(1).
    const std::vector<Case> cases = {
        { "Default is never kept",
          { { "x.SVNPreset", "Default", false } },
          { "Default(1).SVNPreset" }, { "Default(1)" } },
        { "Default and Default(1) taken",
          { { "Default(1).SVNPreset", "Default(1)", false }, { "x.SVNPreset", "Default", false } },
          { "Default(1).SVNPreset", "Default(2).SVNPreset" }, { "Default(1)", "Default(2)" } },
        { "a one-character suffix is dropped and its space kept",
          { { "A.SVNPreset", "Song (2)", true }, { "Song (2).SVNPreset", "Song (2)", false } },
          { "A.SVNPreset", "Song .SVNPreset" }, { "Song (2)", "Song " } },
        { "then numbered with the space kept",
          { { "A.SVNPreset", "Song (2)", true }, { "Song (2).SVNPreset", "Song (2)", false },
            { "Song .SVNPreset", "Other", true } },
          { "A.SVNPreset", "Song (1).SVNPreset", "Song .SVNPreset" }, { "Song (2)", "Song (1)", "Other" } },
        { "a two-digit suffix stays",
          { { "A.SVNPreset", "Song (12)", true }, { "B.SVNPreset", "Song (12)", false } },
          { "A.SVNPreset", "Song (12)(1).SVNPreset" }, { "Song (12)", "Song (12)(1)" } },
        { "read-only presets keep clashing names",
          { { "a.SVNPreset", "Same", true }, { "b.SVNPreset", "Same", true } },
          { "a.SVNPreset", "b.SVNPreset" }, { "Same", "Same" } },
        { "a free header name becomes the file name",
          { { "old name.SVNPreset", "New Name", false } },
          { "New Name.SVNPreset" }, { "New Name" } },
        { "a header name with separators stays in its folder",
          { { "x.SVNPreset", "../../up/and away", false } },
          { "_.._up_and away.SVNPreset" }, { "_.._up_and away" } },
        { "a header name with a dot keeps it and gets numbered",
          { { "a.SVNPreset", "v1.2", false }, { "b.SVNPreset", "v1.2", false } },
          { "v1.2(1).SVNPreset", "v1.2.SVNPreset" }, { "v1.2", "v1.2(1)" } },
        { "an empty header name keeps the file's name",
          { { "Kept.SVNPreset", "", false } },
          { "Kept.SVNPreset" }, { "Kept" } },
    };

    for (auto& c : cases)
    {
        TempRoots temp;
        const auto folder = temp.userRoot.getChildFile ("scan");
        for (auto& f : c.files)
        {
            // An empty header name makes writeRawPreset leave the attribute out, so the text Kept
            // has to come from the file name.
            if (f.readOnly)
                writeReadOnly (folder.getChildFile (f.fileName), f.headerName);
            else
                writeRawPreset (folder.getChildFile (f.fileName), f.headerName);
        }

        TestPreset preset;
        Scan scan (folder, preset);

        juce::StringArray expectedFiles;
        for (auto* name : c.expectedFiles)
            expectedFiles.add (name);
        EXPECT_EQ (fileNamesIn (folder), expectedFiles) << c.what;

        std::vector<juce::String> texts;
        for (auto& item : itemsOf (scan.tree.menu))
            texts.push_back (item.text);
        EXPECT_EQ (texts, std::vector<juce::String> (c.expectedNames.begin(), c.expectedNames.end())) << c.what;

        // Every renamed file carries its new name in its header.
        for (auto& d : scan.tree.descriptions)
            if (! d.readOnly && d.name.isNotEmpty())
                EXPECT_EQ (headerName (juce::File (d.file)), d.name) << c.what;
    }
}

TEST (PresetTree, menuIdsFollowTheDepthFirstWalkAndSubMenusSitAtTheirFolder)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    writeRawPreset (folder.getChildFile ("a.SVNPreset"), "a");
    writeRawPreset (folder.getChildFile ("Sub/b.SVNPreset"), "b");
    writeRawPreset (folder.getChildFile ("Sub/c.SVNPreset"), "c");
    folder.getChildFile ("Empty").createDirectory();
    writeRawPreset (folder.getChildFile ("z.SVNPreset"), "z");
    // Apart from z above, nothing written from here on is listed or uses up an id: the files
    // differ in extension, in the case of the extension, in the root tag, in the ids or by too old
    // a version.
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset");
    writeRawPreset (folder.getChildFile ("lower.svnpreset"), "lower");
    writeRawPreset (folder.getChildFile ("lowerRoot.SVNPreset"), "lowerRoot", "1.0.0", 1, "tree");
    writeRawPreset (folder.getChildFile ("foreign.SVNPreset"), "foreign", "1.0.0", 1, "Tree", "Someone", "Else");
    writeRawPreset (folder.getChildFile ("old.SVNPreset"), "old", "0.2.1");

    TestPreset preset;
    Scan scan (folder, preset);

    const auto items = itemsOf (scan.parent);
    std::vector<std::tuple<int, juce::String, int>> got;
    for (auto& i : items)
        got.emplace_back (i.isSubMenu ? 0 : i.id, i.text, i.depth);

    // Files and folders are mixed in an order that ignores case: by plain character order Empty
    // and Sub would come before a. The walk enters Sub before it reaches z, so b and c take 2 and
    // 3 and z gets 4. The empty folder still has its sub-menu.
    const std::vector<std::tuple<int, juce::String, int>> expected = {
        { 0, "User", 0 },
        { 1, "a", 1 },
        { 0, "Empty", 1 },
        { 0, "Sub", 1 },
        { 2, "b", 2 },
        { 3, "c", 2 },
        { 4, "z", 1 },
    };
    EXPECT_EQ (got, expected);
    EXPECT_EQ (scan.counter, 4);
    EXPECT_EQ (scan.selectedId, -4);
}

TEST (PresetTree, theCurrentPresetIsMarkedWhileModifiedAndGivesTheSelectedId)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    writeRawPreset (folder.getChildFile ("a.SVNPreset"), "a");
    writeRawPreset (folder.getChildFile ("b.SVNPreset"), "b");

    for (bool modified : { false, true })
    {
        TestPreset preset;
        preset.setCurrentFile (folder.getChildFile ("b.SVNPreset").getFullPathName());
        preset.setModified (modified);
        Scan scan (folder, preset);
        EXPECT_EQ (scan.selectedId, 2);
        const auto items = itemsOf (scan.tree.menu);
        ASSERT_EQ (items.size(), 2u);
        EXPECT_EQ (items[0].text, "a");
        // The star is put on the menu text of the current preset alone, and only while it has
        // unsaved edits.
        EXPECT_EQ (items[1].text, modified ? "b*" : "b");
    }

    // Linux file names are case-sensitive: another case is another file.
    TestPreset preset;
    // The folder holds b but no B, so the id stays at its start value.
    preset.setCurrentFile (folder.getChildFile ("B.SVNPreset").getFullPathName());
    Scan scan (folder, preset);
    EXPECT_EQ (scan.selectedId, -4);
}

TEST (PresetTree, aRenameThatFailsKeepsTheOldPath)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    const auto file = folder.getChildFile ("a.SVNPreset");
    writeRawPreset (file, "Wanted");

    ImmovableFile immovable (file);
    if (! immovable.ok)
        GTEST_SKIP() << "cannot make a file immovable here";

    TestPreset preset;
    Scan scan (folder, preset);
    ASSERT_EQ (scan.tree.descriptions.size(), 1u);
    // The name comes from the header while the path stays the one that exists; a path changed
    // without a successful move would point at no file.
    EXPECT_EQ (scan.tree.descriptions[0].file, file.getFullPathName());
    EXPECT_EQ (scan.tree.descriptions[0].name, "Wanted");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Wanted.SVNPreset").exists());
}

TEST (PresetTree, allDescriptionsComeSubFoldersFirstAndSkipDeletedFolders)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    writeAged (folder.getChildFile ("newer.SVNPreset"), "newer", 5);
    writeAged (folder.getChildFile ("older.SVNPreset"), "older", 1);
    writeAged (folder.getChildFile ("A/late.SVNPreset"), "late", 9);
    writeAged (folder.getChildFile ("A/early.SVNPreset"), "early", 2);
    writeAged (folder.getChildFile ("B/only.SVNPreset"), "only", 3);

    TestPreset preset;
    Scan scan (folder, preset);

    EXPECT_EQ (namesOf (scan.tree.descriptions), (std::vector<juce::String> { "older", "newer" }));
    // Each folder is sorted on its own, oldest first, and sub-folders come before the folder's own
    // files. So older, at minute 1, still stands behind late, at minute 9.
    EXPECT_EQ (namesOf (scan.tree.getAllDescriptions()),
               (std::vector<juce::String> { "early", "late", "only", "older", "newer" }));

    // There is no new scan after this: the same tree leaves out early and late because their
    // folder is gone when the descriptions are asked for.
    folder.getChildFile ("A").deleteRecursively();
    EXPECT_EQ (namesOf (scan.tree.getAllDescriptions()), (std::vector<juce::String> { "only", "older", "newer" }));
}

// The listing sorts by the times its reads found, but a file it renamed was written again
// then: that one sorts by its new time.
TEST (PresetTree, aFileTheListingRenamesSortsByTheTimeItWasRewritten)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    writeAged (folder.getChildFile ("kept.SVNPreset"), "kept", 5);
    // By its old time, minute 1, this file would come first. Its header says Wanted, so the scan
    // renames and rewrites it now, which is later than both others, and it goes last.
    writeAged (folder.getChildFile ("moved.SVNPreset"), "Wanted", 1);
    writeAged (folder.getChildFile ("early.SVNPreset"), "early", 3);

    TestPreset preset;
    Scan scan (folder, preset);
    EXPECT_EQ (namesOf (scan.tree.descriptions), (std::vector<juce::String> { "early", "kept", "Wanted" }));
}

TEST (PresetTree, aStopRequestEndsTheWalkButTheTreeStillJoinsItsParent)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    for (int i = 0; i < 5; ++i)
        writeRawPreset (folder.getChildFile ("p" + juce::String (i) + ".SVNPreset"), "p" + juce::String (i));

    TestPreset preset;
    // The request comes once two presets have been read (the walk asks, too, as time passes).
    int read = 0;
    // The reader raises the same counter the stop check looks at, so the walk ends after two of
    // the five files whatever the timing.
    Scan scan (folder, preset, [&read] { return read >= 2; }, &read);
    EXPECT_EQ (scan.tree.descriptions.size(), 2u);
    const auto items = itemsOf (scan.parent);
    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items[0].text, "User");
}

TEST (PresetTree, aFolderLinkThatLeadsBackUpEndsTheWalk)
{
    TempRoots temp;
    const auto folder = temp.userRoot.getChildFile ("User");
    writeRawPreset (folder.getChildFile ("Sub/a.SVNPreset"), "a");
    // The link inside Sub points to User itself, so a walk that kept following it would meet a
    // again under Sub/loop/Sub, and so on. A count of 1 means it was listed once.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Sub/loop"), true));

    TestPreset preset;
    Scan scan (folder, preset);
    EXPECT_EQ (scan.counter, 1);
}
