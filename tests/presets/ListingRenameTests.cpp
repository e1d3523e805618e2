// A listing renames a preset whose file is named otherwise than the name stored in it, and
// writes the name into it. The rewrite reaches the disk before it takes the old file's place,
// and on a file system that refuses the no-replace rename the rename is still made, never
// over another entry. The file system is played through the held folder's calls.
#include "PresetTestSupport.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTree.h"
#include "platform/HeldFolder.h"
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace PresetTests;

namespace
{
    /** Puts other calls in place of the held folder's while it lives. */
    struct ScopedCalls
    {
        explicit ScopedCalls (const ZB::HeldFolderCalls& calls) { ZB::heldFolderCalls() = calls; }
        ~ScopedCalls() { ZB::heldFolderCalls() = saved; }
        ZB::HeldFolderCalls saved = ZB::heldFolderCalls();
    };

    /** What the recording calls saw: the size each file had on disk when it was synced, by
        path, and each move over an entry with whether its source was synced whole before. */
    std::map<std::string, long long> syncedSizes;
    std::vector<std::string> movesOver;

    std::string pathOf (int folder, const char* name)
    {
        char buffer[4096];
        const auto link = "/proc/self/fd/" + std::to_string (folder);
        const auto length = ::readlink (link.c_str(), buffer, sizeof (buffer) - 1);
        return length > 0 ? std::string (buffer, (size_t) length) + "/" + name : std::string (name);
    }

    ZB::HeldFolderCalls recordingCalls()
    {
        auto calls = ZB::heldFolderCalls();
        calls.sync = [] (int file)
        {
            struct stat info {};
            char buffer[4096];
            const auto link = "/proc/self/fd/" + std::to_string (file);
            const auto length = ::readlink (link.c_str(), buffer, sizeof (buffer) - 1);
            if (length > 0 && ::fstat (file, &info) == 0)
                syncedSizes[std::string (buffer, (size_t) length)] = (long long) info.st_size;
            return ::fsync (file);
        };
        calls.renameOver = [] (int folder, const char* from, const char* to)
        {
            const auto source = pathOf (folder, from);
            struct stat info {};
            const bool syncedWhole = ::fstatat (folder, from, &info, AT_SYMLINK_NOFOLLOW) == 0
                                  && syncedSizes.count (source) > 0 && syncedSizes[source] == (long long) info.st_size;
            movesOver.push_back (std::string (to) + (syncedWhole ? ": synced" : ": not synced"));
            return ::renameat (folder, from, folder, to);
        };
        return calls;
    }

    /** A file system without the no-replace rename (some network and user-space ones). */
    ZB::HeldFolderCalls withoutNoReplace()
    {
        auto calls = ZB::heldFolderCalls();
        calls.renameNoReplace = [] (int, const char*, const char*) { errno = EINVAL; return -1; };
        return calls;
    }

    void listOnce (const juce::File& user, TestPreset& preset)
    {
        const Reader reader = [&preset] (const juce::File& f) { return readPatternPresetDescription (f, preset); };
        int counter = 0, selectedId = -4;
        juce::PopupMenu parent;
        Tree tree (&preset.getInfo(), user.getFullPathName(), &counter, &selectedId, &parent, &reader, {});
    }
}

TEST (ListingRename, aPresetsNewNameReachesTheDiskBeforeItTakesTheOldFilesPlace)
{
    TempRoots temp;
    TestPreset preset;
    const auto user = temp.userRoot.getChildFile ("Presets/User");
    writeRawPreset (user.getChildFile ("odd name.SVNPreset"), "Groove");
    writeRawPreset (user.getChildFile ("Song/other.SVNPreset"), "Verse");

    syncedSizes.clear();
    movesOver.clear();
    {
        const ScopedCalls recording (recordingCalls());
        listOnce (user, preset);
    }
    EXPECT_EQ (headerName (user.getChildFile ("Groove.SVNPreset")), "Groove");
    EXPECT_EQ (headerName (user.getChildFile ("Song/Verse.SVNPreset")), "Verse");
    std::sort (movesOver.begin(), movesOver.end());
    EXPECT_EQ (movesOver, (std::vector<std::string> { "Groove.SVNPreset: synced", "Verse.SVNPreset: synced" }));
}

TEST (ListingRename, withoutTheNoReplaceRenameAPresetIsStillRenamedAndNothingIsReplaced)
{
    TempRoots temp;
    TestPreset preset;
    const auto user = temp.userRoot.getChildFile ("Presets/User");
    writeRawPreset (user.getChildFile ("a.SVNPreset"), "Song", "1.0.0", 1);
    writeRawPreset (user.getChildFile ("b.SVNPreset"), "Song", "1.0.0", 2);
    writeRawPreset (user.getChildFile ("Sub/x.SVNPreset"), "Verse");
    const auto outside = temp.base.getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("another's"));

    const ScopedCalls refusing (withoutNoReplace());
    listOnce (user, preset);
    EXPECT_EQ (fileNamesIn (user), juce::StringArray ({ "Song(1).SVNPreset", "Song.SVNPreset" }));
    EXPECT_EQ (headerName (user.getChildFile ("Song.SVNPreset")), "Song");
    EXPECT_EQ (headerName (user.getChildFile ("Song(1).SVNPreset")), "Song(1)");
    EXPECT_EQ (headerName (user.getChildFile ("Sub/Verse.SVNPreset")), "Verse");
    EXPECT_FALSE (user.getChildFile ("Sub/x.SVNPreset").exists());

    // The held folder's move itself: never over an entry that is there, a link as the link.
    const auto sub = user.getChildFile ("Sub");
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), sub.getChildFile ("link.SVNPreset").getFullPathName().toRawUTF8()), 0);
    sub.getChildFile ("taken.SVNPreset").replaceWithText ("taken");
    ZB::HeldFolder held (sub, std::nullopt, user);
    ASSERT_TRUE (held.isHeld());
    EXPECT_FALSE (held.renameEntry ("Verse.SVNPreset", "taken.SVNPreset"));
    EXPECT_FALSE (held.renameEntry ("link.SVNPreset", "taken.SVNPreset"));
    EXPECT_EQ (sub.getChildFile ("taken.SVNPreset").loadFileAsString(), "taken");
    EXPECT_EQ (headerName (sub.getChildFile ("Verse.SVNPreset")), "Verse");
    EXPECT_TRUE (held.renameEntry ("link.SVNPreset", "moved link.SVNPreset"));
    EXPECT_FALSE (sub.getChildFile ("link.SVNPreset").existsAsFile());
    EXPECT_TRUE (sub.getChildFile ("moved link.SVNPreset").isSymbolicLink());
    EXPECT_EQ (sub.getChildFile ("moved link.SVNPreset").getLinkedTarget(), outside);
    EXPECT_EQ (outside.loadFileAsString(), "another's");
    EXPECT_EQ (fileNamesIn (sub), juce::StringArray ({ "Verse.SVNPreset", "moved link.SVNPreset", "taken.SVNPreset" }));
}
