// Undo and redo across a preset load bring back the preset the restored pattern belongs to:
// its name, its file and whether it differs from that file, so that the name shown and the
// file SAVE writes go with the steps on screen.
#include "BrowserRig.h"

using namespace BrowserTest;

namespace
{
    /** Runs the action of the actions-menu entry with this text. */
    void runAction (VarnPresetSelComp& browser, const juce::String& text)
    {
        const auto* entry = findEntry (browser.getActionsMenu(), text);
        ASSERT_NE (entry, nullptr) << text;
        ASSERT_TRUE (entry->action != nullptr) << text;
        entry->action();
    }

    /** The text the drop-down paints, once the browser has followed the preset's change. */
    juce::String shownName (Rig& rig)
    {
        TestHelpers::tickSharedTimer();   // the change watcher asks for a rescan
        EXPECT_TRUE (rig.waitForIdle());
        return PresetMenu::displayText (rig.browser->getPresetMenu().getText());
    }
}

TEST (PresetUndo, undoAndRedoAcrossALoadBringBackThePresetOfThePattern)
{
    struct Case { const char* label; bool roll; bool init; };
    const Case cases[] = {
        { "a roll, then another preset chosen", true, false },
        { "an edit, then another preset chosen", false, false },
        { "an edit, then INIT PRESET", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        writePreset (rig.factory.getChildFile ("Pad").getChildFile (presetFile ("P1")), "P1", true, "0", "1.0.0", 60);
        const auto hidden = rig.user.getChildFile (presetFile ("hidden"));
        const auto tilde = rig.user.getChildFile (presetFile ("Tilde"));
        writePreset (hidden, "hidden", false, {}, "1.0.0", 10);
        writePreset (tilde, "Tilde", false, {}, "1.0.0", 20);
        const auto tildeBefore = tilde.loadFileAsString();
        auto& b = rig.openScanned();

        // Every replaced or edited pattern becomes an entry, as the main panel takes them.
        rig.choose ("hidden");
        rig.state.recordEdit();
        if (c.roll)
        {
            rig.pattern.randomiserType = "Pad";
            b.rollDice();
        }
        else
        {
            rig.pattern.globalGate = 33;
            rig.preset.setModified (true);
        }
        rig.state.recordEdit();
        ASSERT_EQ (rig.preset.getName(), "hidden");
        ASSERT_TRUE (rig.preset.isModified());
        const int workGate = rig.pattern.globalGate;

        if (c.init)
            runAction (b, VarnPresetSelComp::initText);
        else
            rig.choose ("Tilde");
        rig.state.recordEdit();
        ASSERT_NE (rig.preset.getName(), "hidden");

        ASSERT_TRUE (rig.state.undo());
        EXPECT_EQ (rig.pattern.globalGate, workGate);
        EXPECT_EQ (rig.preset.getName(), "hidden");
        EXPECT_EQ (rig.preset.getCurrentFile(), hidden.getFullPathName());
        EXPECT_TRUE (rig.preset.isModified());
        EXPECT_EQ (shownName (rig), "HIDDEN*");

        const int choosers = rig.chooserCalls;
        b.savePreset();
        EXPECT_EQ (rig.chooserCalls, choosers) << "saved without a question";
        EXPECT_EQ (gateIn (hidden), workGate);
        EXPECT_EQ (tilde.loadFileAsString(), tildeBefore);
        EXPECT_FALSE (rig.preset.isModified());

        // Redo goes back to the loaded preset as it was loaded: its file still holds it.
        ASSERT_TRUE (rig.state.redo());
        EXPECT_EQ (rig.preset.getName(), c.init ? "Default" : "Tilde");
        EXPECT_EQ (rig.preset.getCurrentFile(), c.init ? juce::String() : tilde.getFullPathName());
        EXPECT_FALSE (rig.preset.isModified());
        EXPECT_EQ (shownName (rig), c.init ? "INIT PRESET" : "TILDE");

        // Undo once more: the work's file was saved since, so the pattern counts as changed.
        ASSERT_TRUE (rig.state.undo());
        EXPECT_EQ (rig.preset.getName(), "hidden");
        EXPECT_TRUE (rig.preset.isModified());
    }
}

TEST (PresetUndo, undoWithinOnePresetStillMarksItModified)
{
    Rig rig;
    writePreset (rig.user.getChildFile (presetFile ("Mine")), "Mine", false, {}, "1.0.0", 10);
    rig.openScanned();
    rig.choose ("Mine");
    rig.state.recordEdit();
    rig.pattern.globalGate = 70;
    rig.preset.setModified (true);
    rig.state.recordEdit();

    ASSERT_TRUE (rig.state.undo());
    EXPECT_EQ (rig.pattern.globalGate, 10);
    EXPECT_EQ (rig.preset.getName(), "Mine");
    EXPECT_TRUE (rig.preset.isModified());
}
