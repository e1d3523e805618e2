#include "BrowserRig.h"
#include <iostream>

using namespace BrowserTest;

namespace
{
    /** Factory category folders: presets with and without "fromGUI" entries. */
    void writeFactory (Rig& rig)
    {
        const auto& f = rig.factory;
        for (auto name : { "B1", "B2", "B3" })
            writePreset (f.getChildFile ("Bass").getChildFile (presetFile (name)), name, true);
        writePreset (f.getChildFile ("Pad").getChildFile (presetFile ("P1")), "P1", true, "0");
        writePreset (f.getChildFile ("Pad").getChildFile (presetFile ("P2")), "P2", true, "0");
        writePreset (f.getChildFile ("Pad").getChildFile (presetFile ("P3")), "P3", true);
        writePreset (f.getChildFile ("Lead").getChildFile (presetFile ("L1")), "L1", true, "3");
        writePreset (f.getChildFile ("Lead").getChildFile (presetFile ("L2")), "L2", true, "0");
        writePreset (f.getChildFile ("Lead").getChildFile (presetFile ("L3")), "L3", true);
        // Header names carry the time signature with "/", the files "-".
        const auto strings = f.getChildFile ("Short Strings");
        writePreset (strings.getChildFile ("Short Strings (7-8)").getChildFile (presetFile ("S1 (7-8)")), "S1 (7/8)", true, "0");
        writePreset (strings.getChildFile ("Short Strings (7-8)").getChildFile (presetFile ("S2 (7-8)")), "S2 (7/8)", true, "0");
        writePreset (strings.getChildFile ("Short Strings (4-4)").getChildFile (presetFile ("T1 (4-4)")), "T1 (4/4)", true, "0");
        writePreset (rig.user.getChildFile (presetFile ("Mine")), "Mine");
    }

    /** Loads the user preset "Mine" as its menu entry would, unmodified, and shows it. */
    void resetToMine (Rig& rig)
    {
        const auto file = rig.user.getChildFile (presetFile ("Mine"));
        ASSERT_TRUE (rig.preset.loadPresetFile (file));
        rig.preset.setCurrentFile (file.getFullPathName());
        ASSERT_TRUE (rig.rescan());
    }

    void setTimeSignature (Rig& rig, int index)
    {
        rig.pattern.timeSigIdx = index;
        rig.model.timeSigNumerator = SequenceState::timeSignatures[index].numerator;
        rig.model.timeSigDenominator = SequenceState::timeSignatures[index].denominator;
    }
}

// Rolls from factory presets with a seeded generator: which preset a roll may load, by
// category and time signature, for many seeds.
TEST (PatternRolls, pickPresetsByCategoryAndTimeSignature)
{
    struct Case
    {
        const char* category;
        int timeSigIdx;
        std::vector<const char*> allowed;   // entries whose preset may be loaded; empty: none (-1)
        bool rolls = true;                  // false: the roll changes nothing
    };
    const Case cases[] = {
        { "Short Strings", 5, { "S1 (7/8)", "S2 (7/8)" } },   // 7/8: only the (7-8) folder
        { "Short Strings", 0, { "T1 (4/4)" } },               // "0" is also index 0: steps from it at once
        { "Bass", 0, {} },                                    // no "fromGUI" anywhere: nothing loaded
        { "Lead", 3, { "L1" } },                              // "3" equals index 3: always L1
        { "Pad", 2, { "P1", "P2" } },                         // candidates with "0"
        { "pad", 2, { "P1", "P2" } },                         // categories compare in lower case
        { "", 2, {} },                                        // every sub-menu matches: Bass first
        { "Drums", 0, {}, false },                            // no such folder: nothing at all
        { "Short Strings", 3, {}, false },                    // 5/8: no (5-8) folder
    };

    Rig rig;
    writeFactory (rig);
    auto& b = rig.openScanned();

    for (const auto& c : cases)
    {
        for (std::uint64_t seed = 1; seed <= 12; ++seed)
        {
            SCOPED_TRACE (juce::String ("'") + c.category + "' index " + juce::String (c.timeSigIdx) + " seed " + juce::String ((int) seed));
            resetToMine (rig);
            ASSERT_EQ (rig.preset.getName(), "Mine");
            rig.pattern.randomiserType = c.category;
            setTimeSignature (rig, c.timeSigIdx);
            rig.state.random.setSeed (seed);
            const int loadsBefore = rig.state.patternReplacedCounter.load();
            const auto fileBefore = rig.preset.getCurrentFile();
            auto& shown = b.getShownSelection();
            const int idBefore = shown.selectedId;

            b.rollDice();

            if (! c.rolls)
            {
                EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore);
                EXPECT_FALSE (rig.preset.isModified());
                EXPECT_EQ (shown.selectedId, idBefore);
                continue;
            }

            EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore + 1);
            if (c.allowed.empty())
            {
                EXPECT_EQ (shown.selectedId, -1);
            }
            else
            {
                juce::StringArray allowedIds;
                for (auto name : c.allowed)
                    allowedIds.add (juce::String (rig.idOf (name)));
                EXPECT_TRUE (allowedIds.contains (juce::String (shown.selectedId))) << shown.selectedId;
            }

            // The name and file from before the roll, marked modified; dynamics back to 0.
            EXPECT_EQ (rig.preset.getName(), "Mine");
            EXPECT_EQ (rig.preset.getCurrentFile(), fileBefore);
            EXPECT_TRUE (rig.preset.isModified());
            EXPECT_EQ (rig.pattern.dynamics, 0);
            // The roll asked for a rescan; the refresh thread, still running from the last
            // one, may already have taken the request up.
            EXPECT_TRUE (rig.refreshIsUnderway()) << rig.model.patternRefreshState.load();
            ASSERT_TRUE (rig.rescan());
        }
    }
}

// Rolled again and again, the preset keeps its name: no growing "!" and "*" marks.
TEST (PatternRolls, aRollKeepsTheNameFromBeforeIt)
{
    Rig rig;
    writeFactory (rig);
    auto& b = rig.openScanned();
    rig.choose ("Mine");
    rig.pattern.randomiserType = "Pad";
    rig.state.random.setSeed (7);

    for (int roll = 0; roll < 4; ++roll)
    {
        SCOPED_TRACE (roll);
        ++rig.state.diceRollCounter;
        TestHelpers::tickSharedTimer();   // the dice watcher rolls
        TestHelpers::tickSharedTimer();   // the change watcher asks for a rescan
        ASSERT_TRUE (rig.waitForIdle());
        EXPECT_EQ (rig.preset.getName(), "Mine");
        EXPECT_FALSE (rig.preset.isReadOnly()) << "the factory preset rolled from leaves Mine saveable";
        EXPECT_EQ (b.getPresetMenu().getText(), "Mine*") << "the rescan marks the restored file's entry";
    }

    // With the current preset outside the menu the shown text carries "!", the name does not.
    rig.preset.setCurrentFile ({});
    ASSERT_TRUE (rig.rescan());
    EXPECT_EQ (b.getPresetMenu().getText(), "!Mine*");
    for (int roll = 0; roll < 3; ++roll)
    {
        b.rollDice();
        ASSERT_TRUE (rig.rescan());
        EXPECT_EQ (rig.preset.getName(), "Mine");
        EXPECT_EQ (b.getPresetMenu().getText(), "!Mine*");
    }
}

TEST (PatternRolls, thePlainRollCategoryIsLeftToTheGrid)
{
    Rig rig;
    writeFactory (rig);
    auto& b = rig.openScanned();
    rig.pattern.randomiserType = VarnPresetSelComp::plainRollCategory;
    const int loadsBefore = rig.state.patternReplacedCounter.load();
    b.onDiceRolled();
    EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore);
    EXPECT_FALSE (rig.preset.isModified());
}

TEST (PatternRolls, playingStepIsKeptAndAccentsRecomputed)
{
    Rig rig;
    writeFactory (rig);
    auto& b = rig.openScanned();
    rig.pattern.steps[3].shapeValue = 4;
    rig.pattern.steps[3].velocityVec[0] = 111;
    rig.model.currentStep = 3;
    rig.pattern.randomiserType = "Pad";
    rig.pattern.dynamics = 20;
    rig.state.random.setSeed (3);

    b.rollDice();

    EXPECT_EQ (rig.state.savedStep.shapeValue, 4);
    EXPECT_EQ (rig.state.savedStep.velocityVec[0], 111);
    EXPECT_EQ (rig.pattern.dynamics, 0);
    for (const auto& step : rig.pattern.steps)
    {
        auto expected = step;
        expected.updateAccentThreshold();
        expected.updateAccents();
        EXPECT_EQ (step.accentThreshold, expected.accentThreshold);
        EXPECT_EQ (step.accents, expected.accents);
    }
}

//==============================================================================
// Destroying a browser while its thread scans returns promptly; the thread is asked to stop,
// woken and waited for, never killed, and the next browser scans to the end.
TEST (PatternBrowserThread, destroyedDuringAScanReturnsPromptly)
{
    Rig rig;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        writePreset (rig.user.getChildFile (presetFile ("P" + juce::String (i).paddedLeft ('0', 4))),
                     "P" + juce::String (i).paddedLeft ('0', 4));

    double longest = 0.0;
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        SCOPED_TRACE (attempt);
        // Even attempts close the browser while its scan waits at a file, odd ones somewhere
        // after it was let go (inside the scan or, on a fast machine, after its end).
        HeldListing held (rig);
        rig.open();
        ASSERT_TRUE (held.waitUntilHeld());
        EXPECT_EQ (rig.model.patternRefreshState.load(), (int) presetRefreshScanning);
        if (attempt % 2 == 1)
        {
            held.release();
            juce::Thread::sleep (20 + 37 * attempt);
        }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        rig.browser.reset();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        longest = juce::jmax (longest, waited);

        // A scan may also have run to its end before the close (state 4, not yet shown);
        // an interrupted one is never announced.
        const auto& hidden = rig.model.patternSelections[rig.model.patternSelectionActive.load() ? 1 : 0];
        EXPECT_TRUE (rig.model.patternRefreshState.load() != (int) presetRefreshFinished || hidden.hasCompleteListing())
            << "an interrupted scan is never shown";

        // The preset object is free: a host saving the state now does not wait.
        ZB::Serializing::TreeSaver saver ("state");
        rig.model.reflect (saver);
    }

    std::cout << "[ figure ] longest wait destroying a scanning pattern browser (" << count
              << " presets): " << juce::String (longest, 2) << " ms" << std::endl;
    RecordProperty ("longestDestroyWaitMs", juce::String (longest, 2).toStdString());

    auto& b = rig.open();
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_EQ (b.getPresetMenu().getNumItems(), count + 6);
}

TEST (PatternBrowserThread, aRequestDuringAScanIsServedByOneMoreScanAfterItsListingIsShown)
{
    Rig rig;
    for (int i = 0; i < 300; ++i)
        writePreset (rig.user.getChildFile (presetFile ("Q" + juce::String (i))), "Q" + juce::String (i));

    HeldListing held (rig);
    auto& b = rig.open();
    ASSERT_TRUE (held.waitUntilHeld());
    EXPECT_EQ (rig.model.patternRefreshState.load(), (int) presetRefreshScanning);
    const bool shownBefore = rig.model.patternSelectionActive.load();
    writePreset (rig.user.getChildFile (presetFile ("Late")), "Late");
    b.requestRefresh();
    held.release();
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_EQ (rig.model.patternSelectionActive.load(), shownBefore)
        << "two swaps: the running scan's listing, then the one that served the request";
    EXPECT_NE (rig.idOf ("Late"), 0);

    // Reopening after a finished scan shows the menu at once, without scanning.
    rig.open();
    EXPECT_EQ (rig.model.patternRefreshState.load(), (int) presetRefreshIdle);
    EXPECT_NE (rig.idOf ("Late"), 0);
    EXPECT_FALSE (rig.browser->isRefreshThreadRunning());
}

TEST (PatternBrowserThread, aPresetChosenDuringAScanStaysShownAfterIt)
{
    Rig rig;
    for (int i = 0; i < 2000; ++i)
        writePreset (rig.user.getChildFile (presetFile ("R" + juce::String (i).paddedLeft ('0', 4))),
                     "R" + juce::String (i).paddedLeft ('0', 4));
    auto& b = rig.openScanned();
    rig.choose ("R0001");
    ASSERT_TRUE (rig.waitForIdle());

    // A rescan starts with R0001 current; R1500 is chosen while it runs.
    HeldListing held (rig);
    b.requestRefresh();
    ASSERT_TRUE (held.waitUntilHeld());
    rig.choose ("R1500");
    held.release();
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_EQ (b.getPresetMenu().getText(), "R1500");
    b.selectNext();
    EXPECT_EQ (rig.preset.getName(), "R1501") << "the arrows step from the preset chosen";
}

// A large user library takes a while to list: the factory presets are shown first, and the
// dice rolls from them while the user folder is still being listed.
TEST (PatternBrowserThread, theDiceRollsFromFactoryPresetsWhileTheUserFolderIsStillListed)
{
    Rig rig;
    writeFactory (rig);
    for (int i = 0; i < 20; ++i)
        writePreset (rig.user.getChildFile ("Set").getChildFile (presetFile ("U" + juce::String (i))), "U" + juce::String (i));

    // The user folder's listing is held at its first file until the test lets it go.
    HeldListing held (rig);
    auto& b = rig.open();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.idOf ("L1") != 0 && held.filesBegun.load() > 0; }));
    EXPECT_EQ (rig.model.patternRefreshState.load(), (int) presetRefreshScanning);
    EXPECT_EQ (rig.idOf ("Mine"), 0) << "the user folder is not listed yet";

    rig.pattern.randomiserType = "Lead";
    setTimeSignature (rig, 3);   // "3" is L1's entry: the roll takes its steps
    const int loadsBefore = rig.state.patternReplacedCounter.load();
    b.rollDice();
    EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore + 1);
    EXPECT_EQ (b.getShownSelection().selectedId, rig.idOf ("L1"));

    held.release();
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_NE (rig.idOf ("Mine"), 0);
    EXPECT_NE (rig.idOf ("U19"), 0);
}
