/*
 * Checks how a selection turns preset files on disk into a menu with ids, and how an id chosen
 * there reaches the preset. Each test sets up temporary roots, writes small preset files, rebuilds
 * a selection over them and looks at the menu, the selected id and what the preset took on. The
 * roots come before the TestPreset because its constructor asks for the root folders.
 */
#include "PresetTestSupport.h"
#include "presets/PresetSelection.h"

using namespace PresetTests;

namespace
{
    std::vector<std::pair<int, juce::String>> leafItems (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> out;
        // The flag makes the iterator enter sub-menus by itself. It then also returns the items
        // that open a sub-menu, and the check below drops those.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().subMenu == nullptr)
                out.emplace_back (it.getItem().itemID, it.getItem().text);
        return out;
    }

    juce::StringArray topLevelTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            out.add (it.getItem().text);
        return out;
    }
}

TEST (PresetSelection, idsRunAcrossRootFoldersInScanOrder)
{
    TempRoots temp;
    writeRawPreset (ZB::getFactoryPresetsFolder().getChildFile ("f1.SVNPreset"), "f1");
    writeRawPreset (ZB::getFactoryPresetsFolder().getChildFile ("f2.SVNPreset"), "f2");
    for (auto name : { "u1", "u2", "u3" })
        writeRawPreset (ZB::getUserPresetsFolder().getChildFile (juce::String (name) + ".SVNPreset"), name);

    TestPreset preset;
    PresetSelection selection (preset);
    selection.rebuild ({});

    EXPECT_EQ (topLevelTexts (selection.menu), juce::StringArray ({ "Factory", "User" }));
    // The user files go on at 3 because the factory folder used 1 and 2.
    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "f1" }, { 2, "f2" }, { 3, "u1" }, { 4, "u2" }, { 5, "u3" } };
    EXPECT_EQ (leafItems (selection.menu), expected);
    // The counter holds the last id given, so after five presets it is 5 and not 6.
    EXPECT_EQ (selection.nextId, 5);
    EXPECT_EQ (selection.trees.size(), 2u);

    // A rebuild starts the ids again.
    selection.rebuild ({});
    EXPECT_EQ (leafItems (selection.menu), expected);
}

TEST (PresetSelection, aStopAtOnceLeavesNothing)
{
    TempRoots temp;
    writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("u.SVNPreset"), "u");
    TestPreset preset;
    PresetSelection selection (preset);
    // A leftover id, so that the -4 below proves the rebuild cleared it although it listed
    // nothing.
    selection.selectedId = 3;
    selection.rebuild ([] { return true; });
    EXPECT_TRUE (selection.trees.empty());
    EXPECT_EQ (selection.menu.getNumItems(), 0);
    EXPECT_EQ (selection.selectedId, -4);
}

TEST (PresetSelection, selectingAnIdLoadsItsFileAndMakesItCurrent)
{
    TempRoots temp;
    const auto file = ZB::getUserPresetsFolder().getChildFile ("Sub/Bass.SVNPreset");
    writeRawPreset (file, "Bass", "1.0.0", 31);

    TestPreset preset;
    PresetSelection selection (preset);
    selection.rebuild ({});
    // Set beforehand so that the cleared flag below can only come from the load.
    preset.setModified (true);

    selection.selectPreset (1);
    EXPECT_EQ (selection.selectedId, 1);
    EXPECT_EQ (preset.value, 31);
    EXPECT_EQ (preset.getName(), "Bass");
    EXPECT_FALSE (preset.isModified());
    EXPECT_EQ (preset.getCurrentFile(), file.getFullPathName());

    // The next rebuild finds the current preset again.
    selection.rebuild ({});
    EXPECT_EQ (selection.selectedId, 1);
}

TEST (PresetSelection, anIdNoItemHasLoadsNothingAndKeepsUnsavedEditsMarked)
{
    TempRoots temp;
    writeRawPreset (ZB::getUserPresetsFolder().getChildFile ("a.SVNPreset"), "a", "1.0.0", 31);
    TestPreset preset;
    PresetSelection selection (preset);
    selection.rebuild ({});
    // Choosing 77 takes over the id and clears this path, but the value stays 2 and does not
    // become 31: the edits are kept and belong to no file.
    preset.setCurrentFile ("/x/y.SVNPreset");
    preset.setModified (true);
    preset.value = 2;

    selection.selectPreset (77);
    EXPECT_EQ (selection.selectedId, 77);
    EXPECT_EQ (preset.value, 2);
    EXPECT_TRUE (preset.isModified());
    EXPECT_TRUE (preset.getCurrentFile().isEmpty());
}

TEST (PresetSelection, aFileThatChangedAfterTheScanLoadsNothing)
{
    TempRoots temp;
    const auto file = ZB::getUserPresetsFolder().getChildFile ("a.SVNPreset");
    writeRawPreset (file, "a", "1.0.0", 31);
    TestPreset preset;
    PresetSelection selection (preset);
    selection.rebuild ({});

    // The listing was made while the file said 1.0.0. The value stays 0, neither 31 nor 99, so
    // selecting goes by the file as it is now and not by the scan.
    writeRawPreset (file, "a", "0.1.0", 99);
    preset.setModified (true);
    selection.selectPreset (1);
    EXPECT_EQ (preset.value, 0);
    EXPECT_TRUE (preset.isModified());
}

TEST (PresetSelection, marksThePresetCurrentWhenShownNotTheOneCurrentWhenScanned)
{
    TempRoots temp;
    for (auto name : { "a", "b", "c" })
        writeRawPreset (ZB::getUserPresetsFolder().getChildFile (juce::String (name) + ".SVNPreset"), name);
    TestPreset preset;
    preset.setCurrentFile (ZB::getUserPresetsFolder().getChildFile ("a.SVNPreset").getFullPathName());
    PresetSelection selection (preset);
    selection.rebuild ({});
    ASSERT_EQ (selection.selectedId, 1);

    // "c" was chosen (in the other selection) while this one was scanned.
    preset.setCurrentFile (ZB::getUserPresetsFolder().getChildFile ("c.SVNPreset").getFullPathName());
    // Moves the mark without a rebuild: c is third in the listing, so the id goes from 1 to 3.
    selection.markCurrentFile();
    EXPECT_EQ (selection.selectedId, 3);

    preset.setCurrentFile ({});
    selection.markCurrentFile();
    EXPECT_EQ (selection.selectedId, -4) << "no current file: nothing is marked";
}
