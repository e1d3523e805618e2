/*
 * Checks the editor's state along four paths: the preferences text file, the value tree a host
 * saves, the undo history, and the hand-over of redrawn steps from the audio thread to the message
 * thread. The tests build rigs that pair a state with a channel, edit the working pattern through
 * state.pattern, then read the result there or in the copy the channel hands out. Rigs share one
 * app data folder, so a second rig reads the preferences the first one wrote. The tests that
 * depend on files therefore run in a fixture that empties the folder around each test.
 */
#include "PatternTestRig.h"
#include "platform/AppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    // Compared as one string, so key order, the values and the CR LF after the last entry all
    // count. The order is the same as in preferencesOf.
    const juce::String defaultFile = "contextHelp:1\r\nblendInputVelocity:1\r\nhoverImages:1\r\n"
                                     "selectLastPlayedStep:0\r\nsustainPedalMode:1\r\ntheme:2\r\nfollowTransport:1\r\n";

    // Saving and loading go through the same reflect call; only the visitor differs. A field added
    // to reflect is therefore covered in both directions.
    juce::ValueTree save (EditorState& state)
    {
        ZB::Serializing::TreeSaver saver ("editorState");
        state.reflect (saver);
        return saver.tree;
    }

    void load (EditorState& state, const juce::ValueTree& tree)
    {
        ZB::Serializing::TreeLoader loader (tree);
        state.reflect (loader);
    }

    // Holds the capture name and nothing else, so a load of it can only move the capture file;
    // absent keys leave their fields alone.
    juce::ValueTree stateNaming (const juce::String& captureName)
    {
        juce::ValueTree tree ("editorState");
        tree.appendChild (juce::ValueTree ("recordFileName").setProperty ("text", captureName, nullptr), nullptr);
        return tree;
    }

    /** The seven preferences as one comparable list. */
    std::vector<int> preferencesOf (EditorState& s)
    {
        // Flags turn into 0 or 1 beside the two numeric choices, so one comparison covers the lot.
        // The expected lists in ParseRules rely on this order.
        return { s.contextHelp, s.pattern->blendInputVelocity, s.hoverImages, s.pattern->selectLastPlayedStep,
                 s.pattern->sustainPedalMode, s.theme, s.pattern->followTransport };
    }

    // Clears before the test as well as after it, because a run that was aborted never reached
    // TearDown and its file would be read as preferences. The two aliases below give this one
    // fixture two suite names.
    struct PreferencesFileTest : ::testing::Test
    {
        void SetUp() override { ZB::getAppDataFolder().deleteRecursively(); }
        void TearDown() override { ZB::getAppDataFolder().deleteRecursively(); }
    };
}

using EditorStatePreferences = PreferencesFileTest;
using EditorStateCapture = PreferencesFileTest;

TEST_F (EditorStatePreferences, DefaultsAreWrittenInOrderWithCrLf)
{
    EditorStateRig rig;
    EXPECT_EQ (rig.state.preferencesFile.getParentDirectory(), ZB::getAppDataFolder());
    rig.state.saveToFile();
    EXPECT_EQ (rig.state.preferencesFile.loadFileAsString(), defaultFile);

    // The standalone rig starts with followTransport off, so its file ends in 0 where the first
    // rig wrote 1.
    EditorStateRig standalone (true);
    standalone.state.saveToFile();
    EXPECT_TRUE (standalone.state.preferencesFile.loadFileAsString().endsWith ("followTransport:0\r\n"));
}

TEST_F (EditorStatePreferences, RoundTripRestoresAllSevenAndPublishes)
{
    // Each value set here differs from its default (0, 0, 0, 1, 2, 3, 0 against 1, 1, 1, 0, 1, 2,
    // 1), so a preference left out of either the save or the load shows up in the comparison.
    EditorStateRig writer;
    writer.state.contextHelp = false;
    writer.state.pattern->blendInputVelocity = false;
    writer.state.hoverImages = false;
    writer.state.pattern->selectLastPlayedStep = true;
    writer.state.pattern->sustainPedalMode = 2;
    writer.state.theme = 3;
    writer.state.pattern->followTransport = false;
    writer.state.saveToFile();

    EditorStateRig reader;
    reader.state.loadFromFile();
    EXPECT_EQ (preferencesOf (reader.state), preferencesOf (writer.state));
    // Loading must also publish, or the reader of the channel would go on with the old pedal mode.
    ASSERT_TRUE (reader.channel.hasNewState());
    EXPECT_EQ (reader.channel.acquireLatest()->sustainPedalMode, 2);

    // The standalone program keeps its own transport setting whatever the file says.
    writer.state.pattern->followTransport = true;
    writer.state.saveToFile();
    EditorStateRig standalone (true);
    standalone.state.loadFromFile();
    EXPECT_FALSE (standalone.state.pattern->followTransport);
    // The theme from the same file is taken, which shows that the file was read and only the
    // transport entry was passed over.
    EXPECT_EQ (standalone.state.theme, 3);
}

TEST_F (EditorStatePreferences, ParseRules)
{
    // Expected lists use the order of preferencesOf. In the last but one case,
    // "sustainPedalMode:2:5" gives 2 because reading stops at the second colon, and
    // followTransport:0 counts although no line end follows it.
    struct Case { const char* text; std::vector<int> expected; const char* why; };
    // An out-of-range value is dropped, not limited: theme:7 leaves 2 and does not become 3.
    const std::vector<int> defaults { 1, 1, 1, 0, 1, 2, 1 };
    const Case cases[] = {
        { "theme:3\n", { 1, 1, 1, 0, 1, 3, 1 }, "missing keys keep their fields; LF lines work" },
        { "theme:  1\r\ncontextHelp:\t0\r\n", { 0, 1, 1, 0, 1, 1, 1 }, "white space after the colon" },
        { "theme:\r\nhoverImages:x\r\n", defaults, "no number keeps the field" },
        { "theme:7\r\nsustainPedalMode:0\r\ncontextHelp:2\r\n", defaults, "values out of range are refused" },
        { "theme 3\r\ntheme=3\r\n", defaults, "a key without its colon is no entry" },
        { "theme:3\r\ntheme:1\r\n", { 1, 1, 1, 0, 1, 3, 1 }, "the first entry counts" },
        { "xtheme:3\r\nselectLastPlayedStep:1\r\n", { 1, 1, 1, 1, 1, 2, 1 }, "keys match whole" },
        { "sustainPedalMode:2:5\r\nfollowTransport:0", { 1, 1, 1, 0, 2, 2, 0 }, "text after the number is ignored" },
        { "", defaults, "an empty file changes nothing" },
    };

    for (const auto& c : cases)
    {
        // A new rig per case starts from the defaults, so no case inherits a value from the one
        // before.
        EditorStateRig rig;
        // The text is written directly, without saveToFile, and the fixture removed the folder, so
        // it has to exist first.
        rig.state.preferencesFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (rig.state.preferencesFile.replaceWithText (c.text));
        rig.state.loadFromFile();
        EXPECT_EQ (preferencesOf (rig.state), c.expected) << c.why;
    }
}

TEST_F (EditorStatePreferences, MissingOrUnreadableFileChangesNothing)
{
    EditorStateRig rig;
    // 1 is not the default theme, so a failed load that reset the fields would be noticed.
    rig.state.theme = 1;
    rig.state.loadFromFile();
    EXPECT_EQ (rig.state.theme, 1);

    rig.state.preferencesFile.createDirectory();   // a folder where the file should be
    rig.state.loadFromFile();
    // The save cannot succeed either; it must leave the folder in place rather than replace it.
    rig.state.saveToFile();
    EXPECT_EQ (rig.state.theme, 1);
    EXPECT_TRUE (rig.state.preferencesFile.isDirectory());
}

TEST_F (EditorStatePreferences, SustainPedalChoiceSurvivesTheNextEditor)
{
    EditorStateRig rig;
    rig.state.saveToFile();
    // The choice has to do three things: set the field, publish it and write the file. The earlier
    // saveToFile put mode 1 on disk, so the 2 loaded further down can only come from this call.
    rig.state.chooseSustainPedalMode (2);
    EXPECT_EQ (rig.channel.acquireLatest()->sustainPedalMode, 2);

    // Every new editor reads the file; the choice must not fall back.
    rig.state.pattern->sustainPedalMode = 1;
    rig.state.loadFromFile();
    EXPECT_EQ (rig.state.pattern->sustainPedalMode, 2);

    // 5 is no valid mode; the call leaves the earlier choice as it was.
    rig.state.chooseSustainPedalMode (5);
    EXPECT_EQ (rig.state.pattern->sustainPedalMode, 2);
}

//==============================================================================
TEST (EditorStateTree, RoundTripAndAbsentKeys)
{
    EditorStateRig source;
    source.state.pattern->lowKey = 36;
    source.state.pattern->highKey = 84;
    source.state.pattern->pageSelector = 1;
    auto tree = save (source.state);

    // Properties are read by index here, so the order in which reflect visits them is part of what
    // is checked.
    EXPECT_EQ (tree.getPropertyName (0).toString(), "lowKey");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "highKey");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "pageSelector");
    EXPECT_EQ (tree.getChildWithName ("recordFileName").getProperty ("text").toString(), source.state.captureFileName);

    EditorStateRig target;
    const auto ownName = target.state.captureFileName;
    // Only highKey is present: lowKey stays at 0 and the instance keeps the capture name it made
    // for itself.
    load (target.state, juce::ValueTree ("editorState").setProperty ("highKey", 90, nullptr));
    EXPECT_EQ (target.state.pattern->lowKey, 0);
    EXPECT_EQ (target.state.pattern->highKey, 90);
    EXPECT_EQ (target.state.captureFileName, ownName);
    ASSERT_TRUE (target.channel.hasNewState());
    EXPECT_EQ (target.channel.acquireLatest()->highKey, 90);

    // Without the name child the tree still brings the key range and page, while the target's own
    // name survives.
    tree.removeChild (tree.getChildWithName ("recordFileName"), nullptr);
    load (target.state, tree);
    EXPECT_EQ (target.state.pattern->lowKey, 36);
    EXPECT_EQ (target.state.pattern->pageSelector, 1);
    EXPECT_EQ (target.state.captureFileName, ownName);
}

TEST (EditorStateTree, LoadedRangesAreLimited)
{
    EditorStateRig rig;
    juce::ValueTree tree ("editorState");
    // Unlike the preferences file, the tree limits numbers to the nearest end of the range: -5
    // becomes 0, 300 becomes 127 and page 4 becomes 1.
    tree.setProperty ("lowKey", -5, nullptr).setProperty ("highKey", 300, nullptr).setProperty ("pageSelector", 4, nullptr);
    load (rig.state, tree);
    EXPECT_EQ (rig.state.pattern->lowKey, 0);
    EXPECT_EQ (rig.state.pattern->highKey, 127);
    EXPECT_EQ (rig.state.pattern->pageSelector, 1);
}

TEST (EditorStateTree, SaveOnAnotherThreadWaitsForTheWriterAndSeesAWholeEdit)
{
    // The editor moves the whole key range under the writer lock while the host saves.
    EditorStateRig rig;
    juce::ValueTree saved;
    std::atomic<bool> saveDone { false };
    // Declared outside the block so that it is joined after the lock is released. A join inside
    // would never return, since the save waits for that lock.
    std::thread host;
    {
        const SequenceStateChannel::ScopedWrite editing (rig.channel.getWriterLock());
        rig.state.pattern->lowKey = 50;
        rig.state.pattern->pageSelector = 1;
        host = std::thread ([&] { saved = save (rig.state); saveDone = true; });
        // Gives a save that ignores the lock time to finish and be caught. A thread that starts
        // late cannot make the test fail.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_FALSE (saveDone.load()) << "the save read the pattern while a writer held it";
        // The last part of the edit. A save made before it would pair lowKey 50 with the old
        // highKey.
        rig.state.pattern->highKey = 60;
    }
    // The join also makes the plain tree written by the other thread readable here without a lock.
    host.join();
    EXPECT_EQ ((int) saved.getProperty ("lowKey"), 50);
    EXPECT_EQ ((int) saved.getProperty ("highKey"), 60);
    EXPECT_EQ ((int) saved.getProperty ("pageSelector"), 1);
}

//==============================================================================
TEST_F (EditorStateCapture, EveryInstanceHasItsOwnFile)
{
    // Keeps the rigs alive together, because names must differ between instances that exist at the
    // same time.
    std::vector<std::unique_ptr<EditorStateRig>> rigs;
    juce::StringArray names;
    for (int i = 0; i < 20; ++i)
    {
        rigs.push_back (std::make_unique<EditorStateRig>());
        const auto& state = rigs.back()->state;
        EXPECT_TRUE (state.captureFileName.endsWith (EditorState::captureFileSuffix));
        EXPECT_EQ (state.captureFile, ZB::getAppDataFile (state.captureFileName, "mid"));
        // Duplicates are not added, so a count of 20 proves 20 different names.
        names.addIfNotAlreadyThere (state.captureFileName);
    }
    EXPECT_EQ (names.size(), 20);
}

TEST_F (EditorStateCapture, LoadMovesToTheSavedNameAndDeletesTheOldFileOnlyWhenThePathChanges)
{
    juce::String savedName;
    {
        // This rig is gone before its name is loaded below; the name of a live instance would be
        // refused.
        EditorStateRig original;
        savedName = original.state.captureFileName;
    }

    EditorStateRig rig;
    rig.state.captureFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (rig.state.captureFile.replaceWithText ("old capture"));
    const auto oldFile = rig.state.captureFile;

    // The same name again: nothing moves, nothing is deleted.
    load (rig.state, stateNaming (rig.state.captureFileName));
    EXPECT_TRUE (oldFile.existsAsFile());

    load (rig.state, stateNaming (savedName));
    EXPECT_EQ (rig.state.captureFileName, savedName);
    EXPECT_EQ (rig.state.captureFile, ZB::getAppDataFile (savedName, "mid"));
    // The capture file follows the name, and the file left behind under the former name is
    // removed.
    EXPECT_FALSE (oldFile.exists());
}

TEST_F (EditorStateCapture, SavedNameThatLeadsElsewhereIsRefused)
{
    const auto outside = TestHelpers::makeTempFolder ("victim");
    // Named with the extension capture files get, so a bad name without one, such as "../victim",
    // could really lead to a file of this kind.
    const auto victim = outside.getChildFile ("victim.mid");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));

    const juce::String badNames[] = {
        victim.getFullPathName(),
        "../victim",
        "../../" + outside.getFileName() + "/victim",
        "sub/name",
        "back\\slash",
        "..",
        "",
        "~/victim",
        " padded ",
    };

    for (const auto& bad : badNames)
    {
        EditorStateRig rig;
        load (rig.state, stateNaming (bad));
        // A refused name leaves an acceptable one in place, and the capture file stays directly in
        // the app data folder.
        EXPECT_NE (rig.state.captureFileName, bad);
        EXPECT_TRUE (EditorState::isAcceptableCaptureFileName (rig.state.captureFileName)) << bad;
        EXPECT_EQ (rig.state.captureFile.getParentDirectory(), ZB::getAppDataFolder()) << bad;
        EXPECT_TRUE (victim.existsAsFile()) << bad;
    }
}

TEST_F (EditorStateCapture, CopiedStateDoesNotShareTheFileOfALiveInstance)
{
    EditorStateRig original, copy;
    // Both rigs are alive, as when a host duplicates a plug-in with its state; sharing the name
    // would have two instances use one capture file.
    load (copy.state, save (original.state));
    EXPECT_NE (copy.state.captureFileName, original.state.captureFileName);
}

//==============================================================================
namespace
{
    void edit (EditorStateRig& rig, int marker)
    {
        // The swing value serves as a label that tells which edit a history entry came from.
        rig.state.pattern->globalSwing = marker;
        rig.state.takeSnapshot();
    }
}

TEST (EditorStateHistory, SnapshotHoldsStepsValuesAndParameters)
{
    EditorStateRig rig;
    rig.parameters.globalTranspose.set (-5);
    rig.state.pattern->steps[6].shapeValue = 8;
    rig.state.pattern->timeSigIdx = 3;
    PatternSnapshot snapshot;
    rig.state.makeSnapshot (snapshot);
    EXPECT_EQ (snapshot.steps, rig.state.pattern->steps);
    EXPECT_EQ (snapshot.transpose, -5);
    // Velocity 75 and gate 50 are not set above; the snapshot must pick up untouched defaults too.
    EXPECT_EQ (snapshot.velocity, 75);
    EXPECT_EQ (snapshot.timeSigIdx, 3);
    EXPECT_EQ (snapshot.globalGate, 50);
}

TEST (EditorStateHistory, KeepsTwentySixEntries)
{
    EditorStateRig rig;
    for (int i = 0; i < 30; ++i)
        edit (rig, i);
    // With room for 26, edits 0 to 3 fall off the front, leaving 4 to 29 and the position on the
    // last index, 25. The counter goes on counting snapshots and reaches 30.
    ASSERT_EQ ((int) rig.state.undoHistory.size(), EditorState::maxHistory);
    EXPECT_EQ (rig.state.historyPosition, 25);
    EXPECT_EQ (rig.state.undoHistory.front().globalSwing, 4);
    EXPECT_EQ (rig.state.undoHistory.back().globalSwing, 29);
    EXPECT_EQ (rig.state.historyCounter, 30);
}

TEST (EditorStateHistory, NewEditDropsTheRedoBranch)
{
    EditorStateRig rig;
    for (int i = 0; i < 3; ++i)
        edit (rig, i);
    // Stands for one undo. The edit drops entry 2 and puts 9 in its place, so the size is 3 again
    // and only the value shows the change.
    rig.state.historyPosition = 1;
    edit (rig, 9);
    ASSERT_EQ (rig.state.undoHistory.size(), 3u);
    EXPECT_EQ (rig.state.undoHistory[2].globalSwing, 9);
    EXPECT_EQ (rig.state.historyPosition, 2);
}

TEST (EditorStateHistory, EditOnTheOldestOfAFullHistoryKeepsItReachable)
{
    EditorStateRig rig;
    for (int i = 0; i < EditorState::maxHistory; ++i)
        edit (rig, i);
    // The 25 entries after the position must go before the limit is applied. Making room first
    // would throw out entry 0, the very state the edit started from.
    rig.state.historyPosition = 0;
    edit (rig, 99);

    ASSERT_EQ (rig.state.undoHistory.size(), 2u);
    EXPECT_EQ (rig.state.undoHistory[0].globalSwing, 0);
    EXPECT_EQ (rig.state.undoHistory[1].globalSwing, 99);
    EXPECT_EQ (rig.state.historyPosition, 1);
}

TEST (EditorStateHistory, RestoreBringsBackThePatternAndTellsTheEditor)
{
    EditorStateRig rig;
    rig.state.takeSnapshot();
    const auto before = rig.state.undoHistory[0];

    rig.state.pattern->steps[2].shapeValue = 0;
    rig.state.pattern->steps[9].shapeValue = 5;
    rig.state.pattern->noOfBarsIdx = 2;
    rig.state.pattern->selectedStep = 9;
    rig.parameters.globalVelocity.set (20);
    rig.state.takeSnapshot();

    // Restoring must raise each of these counters by exactly one; the second list below uses the
    // same order, so the index in a failure message names the counter.
    const auto counters = std::vector<int> { rig.state.stepsChangedCounter, rig.state.stepsRebuildCounter,
                                             rig.state.shapeChangedCounter, rig.state.settingsRefreshCounter,
                                             rig.state.timeSigCounter, rig.state.barsCounter };
    // Takes what was published so far, so the new state asserted below comes from the restore.
    rig.channel.acquireLatest();

    EXPECT_TRUE (rig.state.restoreSnapshot (0));   // step 9 is empty again: the selection goes
    EXPECT_EQ (rig.state.pattern->steps, before.steps);
    EXPECT_EQ (rig.state.pattern->noOfBarsIdx, 0);
    EXPECT_EQ (rig.state.pattern->selectedStep, -1);
    EXPECT_EQ (rig.parameters.globalVelocity->get(), 75);
    const auto after = std::vector<int> { rig.state.stepsChangedCounter, rig.state.stepsRebuildCounter,
                                          rig.state.shapeChangedCounter, rig.state.settingsRefreshCounter,
                                          rig.state.timeSigCounter, rig.state.barsCounter };
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ (after[i], counters[i] + 1) << i;
    ASSERT_TRUE (rig.channel.hasNewState());
    EXPECT_EQ (rig.channel.acquireLatest()->steps, before.steps);

    // Only two entries exist, so index 7 is turned down with false.
    EXPECT_FALSE (rig.state.restoreSnapshot (7));
}

//==============================================================================
TEST (EditorStateAudioThread, PlayedRedrawIsMadeInThePlayedCopyAndTakenByTheMessageThread)
{
    // The audio thread redraws in the copy it plays and never writes the working pattern
    // (the message thread reads it without a lock); a copy published before the working
    // pattern took the redraw gets it too; the message thread's tick takes it, publishes,
    // and shows it.
    EditorStateRig rig;
    rig.state.pattern->steps[1].isRandom = true;
    rig.channel.publish();
    auto* playing = rig.channel.acquireLatest();
    const int shape = rig.state.pattern->steps[1].shapeValue;

    std::thread audio ([&] { rig.state.redrawPlayedStep (*playing, 1); });
    // Joined before playing is read, so the two threads never touch the copy at once.
    audio.join();
    const int redrawn = playing->steps[1].shapeValue;
    EXPECT_NE (redrawn, shape);
    EXPECT_EQ (rig.state.pattern->steps[1].shapeValue, shape);
    EXPECT_EQ (rig.state.shapeChangedCounter.load(), 0);

    // The working pattern still has the old shape of step 1 at this point, yet the published copy
    // must carry the redrawn one, or playback would fall back.
    rig.state.pattern->steps[5].velocityVec[0] = 99; // an edit published meanwhile
    rig.channel.publish();
    EXPECT_EQ (rig.channel.acquireLatest()->steps[1].shapeValue, redrawn);

    // Selection and redraw both wait until the message thread takes them in the one call below.
    rig.channel.postSelection (3);
    EXPECT_TRUE (rig.state.takePlayedChanges());
    EXPECT_EQ (rig.state.pattern->steps[1].shapeValue, redrawn);
    EXPECT_EQ (rig.state.pattern->selectedStep, 3);
    EXPECT_EQ (rig.context.stepSettingsShown, 1);
    EXPECT_EQ (rig.state.shapeChangedCounter.load(), 1);
    ASSERT_TRUE (rig.channel.hasNewState());
    EXPECT_EQ (rig.channel.acquireLatest()->steps[1], rig.state.pattern->steps[1]);
    EXPECT_FALSE (rig.state.takePlayedChanges()); // nothing left to take
}

TEST (EditorStateAudioThread, APostedRedrawOfAStepNoLongerRandomIsDropped)
{
    EditorStateRig rig;
    rig.state.pattern->steps[2].isRandom = true;
    rig.channel.publish();
    rig.state.redrawPlayedStep (*rig.channel.acquireLatest(), 2);
    // Read after the redraw, but the working pattern still holds the old shape, because the redraw
    // went into the played copy only.
    const auto before = rig.state.pattern->steps[2];
    rig.state.pattern->steps[2].isRandom = false; // the musician fixed the step meanwhile
    // Still returns true: the posted redraw is consumed even though its shape is not applied.
    EXPECT_TRUE (rig.state.takePlayedChanges());
    EXPECT_EQ (rig.state.pattern->steps[2].shapeValue, before.shapeValue);
}

TEST (EditorStateAudioThread, MessageThreadRedrawPublishes)
{
    EditorStateRig rig;
    rig.state.randomiseStepShape (0);   // not marked random: nothing happens
    EXPECT_FALSE (rig.channel.hasNewState());

    rig.state.pattern->steps[0].isRandom = true;
    rig.state.randomiseStepShape (0);
    EXPECT_TRUE (rig.channel.hasNewState());
    // 1 is the shape a step starts with, so the draw must give a different one.
    EXPECT_NE (rig.state.pattern->steps[0].shapeValue, 1);
}

TEST (EditorState, MarkStepEditedBumpsItsCounter)
{
    EditorStateRig rig;
    // The counter moves along with the step number, since the number alone could not show a second
    // edit of the same step.
    rig.state.markStepEdited (4);
    EXPECT_EQ (rig.state.editedStep, 4);
    EXPECT_EQ (rig.state.editedStepCounter, 1);
}
