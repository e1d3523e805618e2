// Every walk the pattern browser makes below a preset folder (the listing of a refresh, the
// search for the preset an old favourite stands for, the search of the factory presets)
// enters each real folder once: links back into the folder end there, and a link to a
// sibling folder shows nothing twice.
#include "BrowserRig.h"
#include "support/LinkLoops.h"

using namespace BrowserTest;

namespace
{
    /** How many entries of the menu (sub-menus included) carry the text. */
    int countEntries (const juce::PopupMenu& menu, const juce::String& text)
    {
        int n = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            n += it.getItem().text == text ? 1 : 0;
        return n;
    }

    /** Links back into the folder and into its sub-folder "Song A", and a sibling of "Song A" that leads to it. */
    bool makeLoops (const juce::File& root, LinkLoops::Links& links)
    {
        return LinkLoops::loopBack (root, links) && LinkLoops::loopBack (root.getChildFile ("Song A"), links)
            && LinkLoops::link ("Song A", root.getChildFile ("Song A again"), links);
    }
}

TEST (PresetWalk, eachWalkOfThePatternBrowserEntersEachRealFolderOnce)
{
    struct Case
    {
        const char* walk;
        bool inFactory;   // the links lie in the factory folder, else in the user folder
        std::function<void (Rig&, VarnPresetSelComp&)> act;
        std::function<void (Rig&, VarnPresetSelComp&)> check;
    };

    const auto groove = [] (const juce::File& root) { return root.getChildFile ("Song A").getChildFile (presetFile ("Groove")); };

    // A favourite starred by an older version has no record of where it came from: SAVE
    // looks for the user files of its name, and saves over the only one without asking.
    const auto oldFavourite = [groove] (Rig& rig, VarnPresetSelComp& b)
    {
        const auto copy = rig.favourites.getChildFile (presetFile ("Groove"));
        ASSERT_TRUE (rig.favourites.createDirectory().wasOk());
        ASSERT_TRUE (groove (rig.user).copyFileTo (copy));
        ASSERT_TRUE (rig.preset.loadPresetFile (copy));
        rig.preset.setCurrentFile (copy.getFullPathName());
        b.syncFavouriteFlag();
        ASSERT_TRUE (b.isInFavourites());
    };

    const Case cases[] = {
        { "the listing of a refresh", false,
          [] (Rig& rig, VarnPresetSelComp& b)
          {
              b.requestRefresh();
              ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.model.patternRefreshState.load() == presetRefreshIdle; }, 120000));
          },
          [] (Rig&, VarnPresetSelComp& b)
          {
              const auto& menu = *b.getPresetMenu().getRootMenu();
              EXPECT_EQ (countEntries (menu, "Groove"), 1);
              EXPECT_EQ (countEntries (menu, "Bass"), 1);
              EXPECT_EQ (countEntries (menu, "Song A again"), 0);
          } },
        { "SAVE over a favourite without a record", false,
          [oldFavourite] (Rig& rig, VarnPresetSelComp& b)
          {
              oldFavourite (rig, b);
              rig.pattern.globalGate = 77;
              rig.preset.setModified (true);
              b.savePreset();
          },
          [groove] (Rig& rig, VarnPresetSelComp&)
          {
              EXPECT_EQ (rig.chooserCalls, 0) << "the one user file of its name is the preset it stands for";
              EXPECT_EQ (gateIn (groove (rig.user)), 77);
              EXPECT_EQ (gateIn (rig.favourites.getChildFile (presetFile ("Groove"))), 77);
          } },
        { "the factory preset a read-only favourite without a record stands for", true,
          [] (Rig& rig, VarnPresetSelComp& b)
          {
              const auto copy = rig.favourites.getChildFile (presetFile ("Deep"));
              ASSERT_TRUE (rig.favourites.createDirectory().wasOk());
              writePreset (copy, "Deep", true);
              ASSERT_TRUE (rig.preset.loadPresetFile (copy));
              rig.preset.setCurrentFile (copy.getFullPathName());
              b.syncFavouriteFlag();
              ASSERT_TRUE (b.isInFavourites());
              b.toggleFavourite();
          },
          [] (Rig& rig, VarnPresetSelComp& b)
          {
              EXPECT_FALSE (b.isInFavourites());
              EXPECT_EQ (rig.preset.getCurrentFile(), rig.factory.getChildFile ("Song A").getChildFile (presetFile ("Deep")).getFullPathName());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.walk);
        Rig rig;
        writePreset (rig.user.getChildFile (presetFile ("Bass")), "Bass", false, {}, "1.0.0", 40);
        writePreset (groove (rig.user), "Groove", false, {}, "1.0.0", 11);
        writePreset (rig.factory.getChildFile ("Song A").getChildFile (presetFile ("Deep")), "Deep", true);
        LinkLoops::Links links;
        ASSERT_TRUE (makeLoops (c.inFactory ? rig.factory : rig.user, links));
        auto& b = rig.openScanned();

        EXPECT_TRUE (LinkLoops::walkReturns (links, [&] { c.act (rig, b); }));
        c.check (rig, b);
    }
}

// A link in the user folder to the folder above it, which holds the favourites: SAVE over a
// favourite without a record finds the one user file of its name once (not the favourite's
// own copy through the link as a second), saves it and the favourite follows.
TEST (PresetWalk, saveOverAnOldFavouriteWithALinkToTheFolderAboveWritesTheFavourite)
{
    Rig rig;
    const auto groove = rig.user.getChildFile (presetFile ("Groove"));
    writePreset (groove, "Groove", false, {}, "1.0.0", 11);
    LinkLoops::Links links;
    ASSERT_TRUE (LinkLoops::link ("..", rig.user.getChildFile ("up"), links));
    auto& b = rig.openScanned();

    const auto copy = rig.favourites.getChildFile (presetFile ("Groove"));
    ASSERT_TRUE (rig.favourites.createDirectory().wasOk());
    ASSERT_TRUE (groove.copyFileTo (copy));
    ASSERT_TRUE (rig.preset.loadPresetFile (copy));
    rig.preset.setCurrentFile (copy.getFullPathName());
    b.syncFavouriteFlag();
    ASSERT_TRUE (b.isInFavourites());

    rig.pattern.globalGate = 77;
    rig.preset.setModified (true);
    EXPECT_TRUE (LinkLoops::walkReturns (links, [&] { b.savePreset(); }));
    EXPECT_EQ (rig.chooserCalls, 0);
    EXPECT_EQ (gateIn (groove), 77);
    EXPECT_EQ (gateIn (copy), 77);
}
