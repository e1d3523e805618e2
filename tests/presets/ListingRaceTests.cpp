// A listing renames a preset whose file name is not its stored name, and rewrites the name
// inside. It acts a while after its walk saw the folder: a folder of the user folder replaced
// by a link meanwhile must not lead the rename or the rewrite into the folder the link
// leads to. Each folder that way keeps every file, by name and byte, and gains none.
#include "PresetTestSupport.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTree.h"
#include "platform/HeldFolder.h"
#include "support/LinkLoops.h"
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace PresetTests;

namespace
{
    /** User/Song, a real folder whose preset is named as its file, and a folder elsewhere
        holding a file of the same name whose stored name differs (a listing would rename it
        when it lists it as one of the user folder's own). */
    struct Layout
    {
        TempRoots temp;
        juce::File user = temp.userRoot.getChildFile ("Presets/User");
        juce::File song = user.getChildFile ("Song");
        juce::File away = temp.base.getChildFile ("away");
        juce::File outside = temp.base.getChildFile ("outside");

        Layout()
        {
            writeRawPreset (user.getChildFile ("Early.SVNPreset"), "Early");
            writeRawPreset (song.getChildFile ("same.SVNPreset"), "same");
            writeRawPreset (outside.getChildFile ("same.SVNPreset"), "Another Name");
        }

        /** User/Song becomes a link to the target; the real folder waits outside. */
        bool swapToLink (const juce::File& target) const
        {
            return std::rename (song.getFullPathName().toRawUTF8(), away.getFullPathName().toRawUTF8()) == 0
                && ::symlink (target.getFullPathName().toRawUTF8(), song.getFullPathName().toRawUTF8()) == 0;
        }

        bool swapBack() const
        {
            return ::unlink (song.getFullPathName().toRawUTF8()) == 0
                && std::rename (away.getFullPathName().toRawUTF8(), song.getFullPathName().toRawUTF8()) == 0;
        }
    };

    /** One listing of the user folder as a selection makes it. */
    void listOnce (const juce::File& user, TestPreset& preset, const Reader& reader)
    {
        int counter = 0, selectedId = -4;
        juce::PopupMenu parent;
        Tree tree (&preset.getInfo(), user.getFullPathName(), &counter, &selectedId, &parent, &reader, {});
    }
}

// The swap made at a set point of each listing, after its walk has seen the real folder: while
// the first preset is read (before the folder's own tree is built) or while the preset of the
// folder itself is read.
TEST (ListingRace, aFolderSwappedForALinkDuringAListingKeepsWhatTheLinkLeadsTo)
{
    struct Case { const char* label; const char* swapAt; };
    const Case cases[] = {
        { "swapped while an earlier preset is read, link out", "Early.SVNPreset" },
        { "swapped while the folder's preset is read, link out", "same.SVNPreset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Layout layout;
        const auto target = layout.outside;
        TestPreset preset;
        for (int listing = 0; listing < 3; ++listing)
        {
            SCOPED_TRACE (listing);
            const auto before = LinkLoops::contentsOf (target);
            bool swapped = false;
            const Reader reader = [&] (const juce::File& file)
            {
                if (! swapped && file.getFileName() == c.swapAt)
                    swapped = layout.swapToLink (target);
                return readPatternPresetDescription (file, preset);
            };
            listOnce (layout.user, preset, reader);
            ASSERT_TRUE (swapped);
            EXPECT_EQ (LinkLoops::contentsOf (target).joinIntoString ("\n"), before.joinIntoString ("\n"));
            ASSERT_TRUE (layout.swapBack());
            EXPECT_EQ (fileNamesIn (layout.song), juce::StringArray ({ "same.SVNPreset" }));
        }
    }
}

// The same with the swap made by another thread, as a script would, while listings run one
// after another: a bounded number of swaps, each made once a further listing has walked its
// folders and begun to read its presets.
TEST (ListingRace, listingsWhileAFolderIsSwappedForALinkAgainAndAgainWriteNothingItLeadsTo)
{
    Layout layout;
    const auto before = LinkLoops::contentsOf (layout.outside);
    TestPreset preset;
    std::atomic<int> listingsBegun { 0 };
    std::atomic<bool> swapperDone { false }, swapsFailed { false };
    // A listing's walk is over once it reads its first preset: the swaps come after it.
    const Reader reader = [&] (const juce::File& file)
    {
        if (file.getFileName() == "Early.SVNPreset")
            ++listingsBegun;
        return readPatternPresetDescription (file, preset);
    };

    constexpr int swaps = 200;
    std::thread swapper ([&]
    {
        for (int i = 0; i < swaps && ! swapsFailed; ++i)
        {
            // Each swap waits for a listing that begins after the previous one.
            const int seen = listingsBegun.load();
            while (listingsBegun.load() == seen)
                std::this_thread::yield();
            if (! (i % 2 == 0 ? layout.swapToLink (layout.outside) : layout.swapBack()))
                swapsFailed = true;
        }
        if (layout.song.isSymbolicLink() && ! layout.swapBack())
            swapsFailed = true;
        swapperDone = true;
    });

    // Bounded too: the swapper needs one listing per swap.
    for (int listing = 0; listing < 100000 && ! swapperDone.load(); ++listing)
        listOnce (layout.user, preset, reader);
    while (! swapperDone.load())
        ++listingsBegun;
    swapper.join();

    ASSERT_FALSE (swapsFailed.load());
    EXPECT_EQ (LinkLoops::contentsOf (layout.outside).joinIntoString ("\n"), before.joinIntoString ("\n"));
    EXPECT_EQ (fileNamesIn (layout.song), juce::StringArray ({ "same.SVNPreset" }));
}

// What a held folder acts on: only a folder that is still the one expected and lies in the
// root, wherever its path leads; inside it, a move never replaces and a rewrite never goes
// through a link.
TEST (ListingRace, aHeldFolderActsOnlyInTheFolderItWasAndNeverThroughALink)
{
    Layout layout;
    LinkLoops::Links links;
    ASSERT_TRUE (LinkLoops::link (layout.outside.getFullPathName(), layout.user.getChildFile ("ext"), links));
    ASSERT_TRUE (LinkLoops::link ("Song", layout.user.getChildFile ("inner"), links));
    ASSERT_TRUE (LinkLoops::link (layout.outside.getChildFile ("same.SVNPreset").getFullPathName(),
                                  layout.song.getChildFile ("linked.SVNPreset"), links));
    const auto songId = ZB::identityOf (layout.song);

    struct Case { const char* label; juce::File folder; std::optional<ZB::FileIdentity> expected; bool held; };
    const Case cases[] = {
        { "the root", layout.user, std::nullopt, true },
        { "a folder of the root, as expected", layout.song, songId, true },
        { "a link that stays in the root", layout.user.getChildFile ("inner"), songId, true },
        { "a link out of the root", layout.user.getChildFile ("ext"), std::nullopt, false },
        { "the folder above", layout.user.getParentDirectory(), std::nullopt, false },
        { "another folder of the root than expected", layout.user, songId, false },
        { "a missing folder", layout.user.getChildFile ("missing"), std::nullopt, false },
    };
    for (const auto& c : cases)
    {
        ZB::HeldFolder held (c.folder, c.expected, layout.user);
        EXPECT_EQ (held.isHeld(), c.held) << c.label;
    }

    const auto before = LinkLoops::contentsOf (layout.outside);
    ZB::HeldFolder song (layout.song, songId, layout.user);
    ASSERT_TRUE (song.isHeld());
    EXPECT_FALSE (song.renameEntry ("linked.SVNPreset", "same.SVNPreset")) << "never replaces";
    EXPECT_FALSE (song.readEntry ("linked.SVNPreset", 1 << 20).has_value()) << "a link is not read as the folder's own";
    EXPECT_FALSE (song.replaceEntry ("linked.SVNPreset", "x", 1)) << "a link is not written through";
    EXPECT_FALSE (song.renameEntry ("../Early.SVNPreset", "Moved.SVNPreset"));
    EXPECT_TRUE (song.replaceEntry ("same.SVNPreset", "new", 3));
    EXPECT_EQ (layout.song.getChildFile ("same.SVNPreset").loadFileAsString(), "new");
    EXPECT_EQ (LinkLoops::contentsOf (layout.outside).joinIntoString ("\n"), before.joinIntoString ("\n"));
    EXPECT_EQ (fileNamesIn (layout.song), juce::StringArray ({ "linked.SVNPreset", "same.SVNPreset" }));
}
