// Every walk the pattern browser makes below a preset folder (the listing of a refresh, the
// search for the preset an old favourite stands for, the search of the factory presets)
// enters each real folder once: links back into the folder end there, and a link to a
// sibling folder shows nothing twice.
#include "BrowserRig.h"
#include "support/LinkLoops.h"
#include <sys/stat.h>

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

// A link in the user folder to another project's folder (User/ext -> outside): what it leads
// to is read, never written. Each action that writes a preset file takes the course it takes
// for a read-only preset (SAVE asks for a new file in the user folder), and the outside
// folder keeps every file, byte for byte and by name.
TEST (PresetWalk, noActionWritesWhatALinkOutOfTheUserFolderLeadsTo)
{
    struct Case
    {
        const char* action;
        std::function<void (Rig&, VarnPresetSelComp&, const juce::File& outside)> prepare;
        std::function<void (Rig&, VarnPresetSelComp&)> act;
        std::function<void (Rig&, VarnPresetSelComp&)> check;
    };

    const auto editAndSave = [] (Rig& rig, VarnPresetSelComp& b)
    {
        rig.pattern.globalGate = 77;
        rig.preset.setModified (true);
        rig.nextChoice = rig.user.getChildFile ("Mine");
        b.savePreset();
    };
    const auto savedIntoTheUserFolder = [] (Rig& rig, VarnPresetSelComp&)
    {
        EXPECT_EQ (rig.chooserCalls, 1) << "asked for a new file, as for a read-only preset";
        EXPECT_EQ (gateIn (rig.user.getChildFile (presetFile ("Mine"))), 77);
    };
    const auto starAndLoadTheCopy = [] (Rig& rig, VarnPresetSelComp& b, const juce::String& name)
    {
        rig.choose (name);
        b.toggleFavourite();
        ASSERT_TRUE (b.isInFavourites());
        const auto copy = rig.favourites.getChildFile (presetFile (name));
        ASSERT_TRUE (rig.preset.loadPresetFile (copy));
        rig.preset.setCurrentFile (copy.getFullPathName());
        b.syncFavouriteFlag();
    };

    const Case cases[] = {
        { "SAVE on a preset chosen through the link",
          [] (Rig& rig, VarnPresetSelComp& b, const juce::File&)
          {
              rig.choose ("Verse");
              for (const auto* menu : { &b.getActionsMenu(), static_cast<const juce::PopupMenu*> (b.getPresetMenu().getRootMenu()) })
              {
                  const auto* save = findEntry (*menu, VarnPresetSelComp::saveText);
                  ASSERT_NE (save, nullptr);
                  EXPECT_FALSE (save->isEnabled) << "offered as for a read-only preset";
              }
          },
          editAndSave, savedIntoTheUserFolder },
        { "SAVE on the favourite of a preset through the link",
          [starAndLoadTheCopy] (Rig& rig, VarnPresetSelComp& b, const juce::File&) { starAndLoadTheCopy (rig, b, "Chorus"); },
          editAndSave, savedIntoTheUserFolder },
        { "removing that favourite once the preset it came from is gone",
          [starAndLoadTheCopy] (Rig& rig, VarnPresetSelComp& b, const juce::File& outside)
          {
              starAndLoadTheCopy (rig, b, "Chorus");
              ASSERT_TRUE (outside.getChildFile (presetFile ("Chorus")).deleteFile());
          },
          [] (Rig&, VarnPresetSelComp& b) { b.toggleFavourite(); },
          [] (Rig& rig, VarnPresetSelComp& b)
          {
              EXPECT_FALSE (b.isInFavourites());
              EXPECT_EQ (gateIn (rig.user.getChildFile (presetFile ("Chorus"))), 60) << "kept in the user folder";
          } },
        { "save-as into the linked folder",
          [] (Rig& rig, VarnPresetSelComp&, const juce::File&) { rig.choose ("Chorus"); },
          [] (Rig& rig, VarnPresetSelComp& b)
          {
              rig.nextChoice = rig.user.getChildFile ("ext").getChildFile ("New");
              b.saveAsNewPreset();
          },
          [] (Rig& rig, VarnPresetSelComp&) { EXPECT_TRUE (rig.user.getChildFile (presetFile ("New")).existsAsFile()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        Rig rig;
        const auto outside = rig.base.getChildFile ("outside");
        const auto verse = outside.getChildFile (presetFile ("Verse"));
        writePreset (verse, "Verse", false, {}, "1.0.0", 40);
        writePreset (outside.getChildFile (presetFile ("Chorus")), "Chorus", false, {}, "1.0.0", 60);
        // Read-only by its mode, in a folder that may be written: a save renames over it.
        ASSERT_EQ (chmod (verse.getFullPathName().toRawUTF8(), 0444), 0);
        LinkLoops::Links links;
        ASSERT_TRUE (LinkLoops::link (outside.getFullPathName(), rig.user.getChildFile ("ext"), links));
        auto& b = rig.openScanned();

        c.prepare (rig, b, outside);
        const auto before = LinkLoops::contentsOf (outside);
        c.act (rig, b);
        EXPECT_EQ (LinkLoops::contentsOf (outside).joinIntoString ("\n"), before.joinIntoString ("\n"));
        c.check (rig, b);
    }
}
