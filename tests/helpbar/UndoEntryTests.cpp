// The undo history as its entries show it: every edit that changes the pattern is one entry,
// an edit that changes nothing adds none, and an undo or redo right after a gesture (or a
// control that goes before its gesture has settled) loses nothing.
#include "HelpBarRig.h"
#include "editor/EditorTestRig.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "editor/helpbar/HelpDisplay.h"
#include "editor/lowerband/MagicDice.h"
#include "editor/pages/SettingsPageWidgets.h"
#include "editor/topbar/TopBarButtons.h"
#include "editor/topbar/PatternLengthControls.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/tabs/ShapeSettingsTab.h"

namespace
{
juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

/** A processor whose step 0 has three hits and is selected, with the first entry taken
    as the editor takes it when it opens. */
struct HistoryRig : EditorRig
{
    HistoryRig()
    {
        selectStepWithShape (model, 3);
        state.takeSnapshot();
    }

    PatternSnapshot now() const
    {
        PatternSnapshot s;
        state.makeSnapshot (s);
        return s;
    }

    std::unique_ptr<ShapeSettingsTab> stepTab()
    {
        auto tab = std::make_unique<ShapeSettingsTab> (state, context());
        tab->setSize (179, 192);
        return tab;
    }

    std::unique_ptr<SequenceSettingsTab> sequenceTab()
    {
        auto tab = std::make_unique<SequenceSettingsTab> (state, context());
        tab->setSize (179, 192);
        return tab;
    }

    /** A discrete edit: the mute button above hit `hit` of the selected step. */
    void toggleMute (int hit)
    {
        auto tab = stepTab();
        auto& button = *tab->getMuteButtons()[(size_t) hit];
        button.mouseDown (mouseOn (button, { 1, 1 }));
    }

    std::string neighboursThatAreEqual() const
    {
        std::string found;
        for (size_t i = 1; i < state.undoHistory.size(); ++i)
            if (state.undoHistory[i] == state.undoHistory[i - 1])
                found += std::to_string (i) + " ";
        return found;
    }
};

/** Presses a bar editor at the height of a fraction of its full value and lets go: one gesture,
    not yet settled. */
void pressBar (HitBarEditor& bars, int hit, float fraction, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto area = HitBarEditor::barArea (hit, bars.getHitCount(), (float) bars.getWidth(), (float) bars.getHeight(), 1.0f);
    const juce::Point<float> at (area.getCentreX(), (float) bars.getHeight() * (1.0f - fraction));
    bars.mouseDown (mouseOn (bars, at, mods));
    bars.mouseUp (mouseOn (bars, at, mods));
}

void pressSlider (GlobalSlider& slider, int value)
{
    const float x = (float) value * (float) slider.getWidth() / (float) (slider.getMaximum() - slider.getMinimum());
    const juce::Point<float> at (x, (float) slider.getHeight() - 1.0f);
    slider.mouseDown (mouseOn (slider, at));
    slider.mouseUp (mouseOn (slider, at));
}

/** One gesture on one of the controls that settle 700 ms after the last change. The control's
    tab is handed back alive: the gesture has not settled yet. */
struct Gesture
{
    const char* control;
    std::function<std::shared_ptr<juce::Component> (HistoryRig&, int)> run;
};

std::vector<Gesture> gestures()
{
    return {
        { "velocity bar", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<ShapeSettingsTab> tab = r.stepTab();
              pressBar (tab->getVelocityBars(), 0, 0.3f + 0.05f * (float) n);
              return tab;
          } },
        { "gate bar", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<ShapeSettingsTab> tab = r.stepTab();
              pressBar (tab->getGateBars(), 0, 0.3f + 0.05f * (float) n);
              return tab;
          } },
        { "delay slider", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<ShapeSettingsTab> tab = r.stepTab();
              tab->togglePage();
              tab->getDelaySlider().setValue (10 + 7 * n, juce::sendNotificationSync);
              return tab;
          } },
        { "Gate slider", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<SequenceSettingsTab> tab = r.sequenceTab();
              pressSlider (tab->getGateSlider(), 20 + 5 * n);
              return tab;
          } },
        { "Swing slider", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<SequenceSettingsTab> tab = r.sequenceTab();
              pressSlider (tab->getSwingSlider(), 20 + 5 * n);
              return tab;
          } },
        { "Velocity slider", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<SequenceSettingsTab> tab = r.sequenceTab();
              pressSlider (tab->getVelocitySlider(), 40 + 5 * n);
              return tab;
          } },
        { "Dynamics slider", [] (HistoryRig& r, int n)
          {
              std::shared_ptr<SequenceSettingsTab> tab = r.sequenceTab();
              tab->getDynamicsSlider().setValue (10 + 3 * n, juce::sendNotificationSync);
              return tab;
          } },
    };
}
}

TEST (UndoEntries, AnUndoRightAfterAGestureUndoesTheGestureAndKeepsTheEditBefore)
{
    for (const auto& gesture : gestures())
    {
        HistoryRig rig;
        rig.toggleMute (2);                      // edit A: hit 3 muted
        const auto afterA = rig.now();
        auto control = gesture.run (rig, 0);     // edit B, still settling
        const auto afterB = rig.now();
        ASSERT_FALSE (afterB == afterA) << gesture.control;

        EXPECT_TRUE (rig.state.undo()) << gesture.control;
        EXPECT_EQ (rig.now(), afterA) << gesture.control << ": the undo takes back B only";
        control.reset();                         // the rebuilt panel drops the old control
        TestHelpers::tickSharedTimer (2);
        ASSERT_TRUE (rig.state.canRedo()) << gesture.control;
        EXPECT_TRUE (rig.state.redo()) << gesture.control;
        EXPECT_EQ (rig.now(), afterB) << gesture.control;
        ASSERT_EQ (rig.state.undoHistory.size(), 3u) << gesture.control;
        EXPECT_EQ (rig.state.undoHistory[1], afterA) << gesture.control;
        EXPECT_EQ (rig.state.undoHistory[2], afterB) << gesture.control;
    }
}

TEST (UndoEntries, AControlThatGoesBeforeItsGestureSettledLeavesItsEntry)
{
    for (const auto& gesture : gestures())
    {
        HistoryRig rig;
        auto control = gesture.run (rig, 1);
        const auto after = rig.now();
        control.reset();                         // the editor closes within 0.7 s
        ASSERT_EQ (rig.state.undoHistory.size(), 2u) << gesture.control;
        EXPECT_EQ (rig.state.undoHistory.back(), after) << gesture.control;
    }
}

TEST (UndoEntries, AGestureOnAnotherControlIsAnEntryOfItsOwn)
{
    HistoryRig rig;
    auto tab = rig.sequenceTab();
    pressSlider (tab->getGateSlider(), 70);
    const auto afterGate = rig.now();
    pressSlider (tab->getSwingSlider(), 30);   // well within a second of the gate drag
    const auto afterSwing = rig.now();
    tab->getGateSlider().finishGestureNow();
    tab->getSwingSlider().finishGestureNow();

    ASSERT_EQ (rig.state.undoHistory.size(), 3u);
    ASSERT_TRUE (rig.state.undo());
    EXPECT_EQ (rig.now(), afterGate) << "one undo takes back the swing only";
    ASSERT_TRUE (rig.state.redo());
    EXPECT_EQ (rig.now(), afterSwing);
}

TEST (UndoEntries, EditsThatChangeNothingAddNoEntry)
{
    HistoryRig rig;
    {
        const SequenceStateChannel::ScopedWrite writing (rig.model.channel.getWriterLock());
        rig.pattern.steps[0].gateVec[0] = 100;
    }
    rig.state.takeSnapshot();
    const auto entries = rig.state.undoHistory.size();

    auto tab = rig.stepTab();
    auto& gates = tab->getGateBars();
    const auto bar = HitBarEditor::barArea (0, 3, (float) gates.getWidth(), (float) gates.getHeight(), 1.0f);
    juce::MouseWheelDetails up {};
    up.deltaY = 0.2f;
    gates.mouseWheelMove (mouseOn (gates, bar.getCentre()), up);   // a notch at the limit
    gates.timerCallback();
    EXPECT_EQ (rig.state.undoHistory.size(), entries) << "a wheel notch at a limit";

    pressBar (tab->getGateBars(), 1, 0.9f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    gates.timerCallback();                                          // Ctrl sets the 50 it has
    EXPECT_EQ (rig.state.undoHistory.size(), entries) << "a press that sets the value the bar has";

    auto sequence = rig.sequenceTab();
    pressSlider (sequence->getSwingSlider(), rig.pattern.globalSwing);
    sequence->getSwingSlider().finishGestureNow();
    EXPECT_EQ (rig.state.undoHistory.size(), entries) << "a slider press at its own value";
    EXPECT_EQ (rig.neighboursThatAreEqual(), "");
}

TEST (UndoEntries, ADiscreteEditRightAfterAGestureIsAnEntryOfItsOwn)
{
    HistoryRig rig;
    auto tab = rig.stepTab();
    pressBar (tab->getVelocityBars(), 1, 0.9f);
    const auto afterDrag = rig.now();
    rig.toggleMute (0);                                  // within 0.7 s of the drag
    const auto afterMute = rig.now();
    tab->getVelocityBars().timerCallback();              // the drag settles afterwards
    tab.reset();

    ASSERT_EQ (rig.state.undoHistory.size(), 3u);
    EXPECT_EQ (rig.state.undoHistory[1], afterDrag);
    EXPECT_EQ (rig.state.undoHistory[2], afterMute);
    EXPECT_EQ (rig.neighboursThatAreEqual(), "");
}

TEST (UndoEntries, ADelayResetRightAfterADelayMoveKeepsTheMove)
{
    HistoryRig rig;
    auto tab = rig.stepTab();
    tab->togglePage();
    tab->getDelaySlider().setValue (40, juce::sendNotificationSync);
    tab->resetDelay();
    tab.reset();

    ASSERT_EQ (rig.state.undoHistory.size(), 3u);
    EXPECT_EQ (rig.state.undoHistory[1].steps[0].delay, 40.0f);
    EXPECT_EQ (rig.state.undoHistory[2].steps[0].delay, 0.0f);
    ASSERT_TRUE (rig.state.undo());
    EXPECT_EQ (rig.pattern.steps[0].delay, 40.0f);
}

TEST (UndoEntries, TimeSignatureBarsAndDynamicsAreEntriesThatUndoAndRedoKeep)
{
    HistoryRig rig;
    TimeSigSelComp timeSig (rig.state);
    BarSelComp bars (rig.state);
    TestHelpers::tickSharedTimer (2);

    bars.setSelectedItemIndex (3, juce::sendNotificationSync);        // 4 bars of 4/4
    const auto fourBars = rig.now();
    timeSig.setSelectedItemIndex (5, juce::sendNotificationSync);     // 7/8: 2 bars
    TestHelpers::tickSharedTimer (2);
    const auto sevenEight = rig.now();
    EXPECT_EQ (sevenEight.noOfBarsIdx, 1);
    auto tab = rig.sequenceTab();
    tab->getDynamicsSlider().setValue (20, juce::sendNotificationSync);
    tab->getDynamicsSlider().finishGestureNow();
    const auto dynamics = rig.now();
    tab.reset();

    ASSERT_EQ (rig.state.undoHistory.size(), 4u);
    EXPECT_EQ (rig.neighboursThatAreEqual(), "");

    // Undo goes back through each; the selectors follow without cutting the bars.
    ASSERT_TRUE (rig.state.undo());
    TestHelpers::tickSharedTimer (2);
    EXPECT_EQ (rig.now(), sevenEight);
    ASSERT_TRUE (rig.state.undo());
    TestHelpers::tickSharedTimer (2);
    EXPECT_EQ (rig.now(), fourBars);
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 4);
    ASSERT_TRUE (rig.state.redo());
    TestHelpers::tickSharedTimer (2);
    ASSERT_TRUE (rig.state.redo());
    TestHelpers::tickSharedTimer (2);
    EXPECT_EQ (rig.now(), dynamics);
    EXPECT_EQ (rig.pattern.dynamics, 20);
}

TEST (UndoEntries, UndoAfterATimeSignatureCutKeepsTheBarsOfTheEntry)
{
    // 4/4 with 4 bars, 7/8 (the bars drop to 2), a step edit, then undo twice.
    HistoryRig rig;
    TimeSigSelComp timeSig (rig.state);
    BarSelComp bars (rig.state);
    TestHelpers::tickSharedTimer (2);
    bars.setSelectedItemIndex (3, juce::sendNotificationSync);
    TestHelpers::tickSharedTimer (2);
    timeSig.setSelectedItemIndex (5, juce::sendNotificationSync);
    TestHelpers::tickSharedTimer (2);
    rig.toggleMute (1);

    ASSERT_TRUE (rig.state.undo());
    TestHelpers::tickSharedTimer (3);
    EXPECT_EQ (rig.pattern.timeSigIdx, 5);
    EXPECT_EQ (rig.pattern.noOfBarsIdx, 1);
    ASSERT_TRUE (rig.state.undo());
    TestHelpers::tickSharedTimer (3);
    EXPECT_EQ (rig.pattern.timeSigIdx, 0);
    EXPECT_EQ (rig.pattern.noOfBarsIdx, 3) << "4/4 comes back with its 4 bars";
    EXPECT_EQ (bars.getSelectedItemIndex(), 3);
}

TEST (UndoEntries, EditGestureUndoInterleavings)
{
    // Each script runs from a fresh history. Letters: a = a mute (discrete), v = a velocity
    // drag, g = a Gate slider drag (each left settling), s = the settling of every open
    // control, x = the open controls go (a panel rebuild), u = undo, r = redo. After each
    // u and r the pattern equals the state after the edit whose number is listed (0: as
    // opened), in order.
    struct Script { const char* steps; std::vector<int> expected; };
    const Script scripts[] = {
        { "avur",     { 1, 2 } },
        { "avxur",    { 1, 2 } },
        { "vu r",     { 0, 1 } },
        { "vgur",     { 1, 2 } },
        { "vguurr",   { 1, 0, 1, 2 } },
        { "vsauurr",  { 1, 0, 1, 2 } },
        { "vaur",     { 1, 2 } },
        { "auvur",    { 0, 0, 2 } },
        { "aavuuuu",  { 2, 1, 0, 0 } },
        { "avuxrur",  { 1, 2, 1, 2 } },
        { "gvasuuu",  { 2, 1, 0 } },
    };

    for (const auto& script : scripts)
    {
        HistoryRig rig;
        std::vector<PatternSnapshot> states { rig.now() };
        std::vector<std::shared_ptr<juce::Component>> open;
        std::vector<int> seen;
        std::vector<PatternSnapshot> seenStates;
        int n = 0;

        for (const char* c = script.steps; *c != 0; ++c)
        {
            switch (*c)
            {
                case 'a': rig.toggleMute (2 - n++ % 2); states.push_back (rig.now()); break;
                case 'v': open.push_back (gestures()[0].run (rig, n++)); states.push_back (rig.now()); break;
                case 'g': open.push_back (gestures()[3].run (rig, n++)); states.push_back (rig.now()); break;
                case 's':
                    for (auto& control : open)
                    {
                        if (auto* tab = dynamic_cast<ShapeSettingsTab*> (control.get()))
                            tab->getVelocityBars().timerCallback();
                        if (auto* tab = dynamic_cast<SequenceSettingsTab*> (control.get()))
                            tab->getGateSlider().finishGestureNow();
                    }
                    break;
                case 'x': open.clear(); break;
                case 'u': rig.state.undo(); seenStates.push_back (rig.now()); break;
                case 'r': rig.state.redo(); seenStates.push_back (rig.now()); break;
                default: break;
            }
        }
        open.clear();

        ASSERT_EQ (seenStates.size(), script.expected.size()) << script.steps;
        for (size_t i = 0; i < seenStates.size(); ++i)
            EXPECT_EQ (seenStates[i], states[(size_t) script.expected[i]]) << script.steps << ", undo or redo " << i + 1;
        EXPECT_EQ (rig.neighboursThatAreEqual(), "") << script.steps;
    }
}

TEST (UndoEntries, TheTempoMultiplierMarksThePatternPresetModifiedWhenItChanges)
{
    EditorRig rig;
    HelpDisplay help (rig.state);
    help.setBounds (0, 0, 1978, 78);   // twice the 989 x 39 design
    rig.model.patternPreset.setModified (false);
    help.mouseDown (mouseOn (help, { 760.0f * 2.0f, 40.0f }));   // "1x", as it is
    EXPECT_FALSE (rig.model.patternPreset.isModified());
    help.mouseDown (mouseOn (help, { 790.0f * 2.0f, 40.0f }));   // "2x"
    EXPECT_EQ (rig.model.parameters.tempoMultiplier->getIndex(), 2);
    EXPECT_TRUE (rig.model.patternPreset.isModified());
}

// The arpeggiator, the tempo multiplier, the transpose and the randomiser category are saved
// with the pattern preset, so undo and redo bring them back: each change is an entry of its own.
TEST (UndoEntries, TheArpeggiatorTempoMultiplierTransposeAndCategoryAreEntriesOfTheirOwn)
{
    HistoryRig rig;
    ARPButton arp (rig.state);
    arp.setSize (60, 24);
    TransposeStepper transpose (rig.state);
    transpose.setSize (50, 16);
    HelpDisplay help (rig.state);
    help.setBounds (0, 0, 1978, 78);   // twice the 989 x 39 design
    MagicDice dice (rig.state, std::make_unique<PresetCategorySelComp> (rig.state));
    dice.setSize (170, 90);
    TestHelpers::runMessageLoopUntil ([&] { return rig.pattern.randomiserType.isNotEmpty(); });
    rig.state.recordEdit();   // the category the box starts from

    struct Case { const char* control; std::function<void()> click; std::function<juce::String()> value; };
    const Case cases[] = {
        { "ARP", [&] { arp.mouseDown (mouseOn (arp, { 5.0f, 5.0f })); },
          [&] { return juce::String ((int) rig.model.parameters.arp->get()); } },
        { "tempo 2x", [&] { help.mouseDown (mouseOn (help, { 790.0f * 2.0f, 40.0f })); },
          [&] { return juce::String (rig.model.parameters.tempoMultiplier->getIndex()); } },
        { "transpose +1", [&] { transpose.getIncreaseZone().mouseDown (mouseOn (transpose.getIncreaseZone(), { 1.0f, 1.0f })); },
          [&] { return juce::String (rig.model.parameters.globalTranspose->get()); } },
        { "transpose typed", [&]
          {
              transpose.getField().setText ("-7", false);
              transpose.parseText();
          },
          [&] { return juce::String (rig.model.parameters.globalTranspose->get()); } },
        { "next category", [&] { dice.mouseUp (mouseOn (dice, { 160.0f, 40.0f })); },
          [&] { return rig.pattern.randomiserType; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto before = c.value();
        const auto entries = rig.state.undoHistory.size();
        c.click();
        const auto after = c.value();
        ASSERT_NE (after, before);
        EXPECT_EQ (rig.state.undoHistory.size(), entries + 1);

        ASSERT_TRUE (rig.state.undo());
        EXPECT_EQ (c.value(), before);
        ASSERT_TRUE (rig.state.redo());
        EXPECT_EQ (c.value(), after);
    }
}

// A load or an undo sets the category without the arrows: the next arrow steps from the
// category the pattern holds, not from the one the arrows chose last.
TEST (UndoEntries, TheCategoryArrowsStepFromTheCategoryThePatternHolds)
{
    HistoryRig rig;
    MagicDice dice (rig.state, std::make_unique<PresetCategorySelComp> (rig.state));
    dice.setSize (170, 90);
    TestHelpers::runMessageLoopUntil ([&] { return rig.pattern.randomiserType.isNotEmpty(); });
    rig.state.recordEdit();

    struct Case { const char* held; float x; const char* expected; };
    const Case cases[] = {
        { "Pad", 160.0f, "Lead" },          // next
        { "Keys", 10.0f, "Lead" },          // previous
        { "Drums", 160.0f, "Synth" },       // next wraps round
        { "Unknown", 160.0f, "Synth" },     // a category of no list: the arrows start at an end
        { "Unknown", 10.0f, "Drums" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.held) + (c.x > 100.0f ? " next" : " previous"));
        {
            const SequenceStateChannel::ScopedWrite writing (rig.model.channel.getWriterLock());
            rig.pattern.randomiserType = c.held;
            rig.model.channel.publish();
        }
        rig.state.recordEdit();
        dice.mouseUp (mouseOn (dice, { c.x, 40.0f }));
        EXPECT_EQ (rig.pattern.randomiserType, juce::String (c.expected));
    }

    // After an undo too.
    ASSERT_TRUE (rig.state.undo());
    const auto held = rig.pattern.randomiserType;
    const auto& names = PresetCategorySelComp::getCategoryNames();
    dice.mouseUp (mouseOn (dice, { 160.0f, 40.0f }));
    EXPECT_EQ (rig.pattern.randomiserType, names[(names.indexOf (held) + 1) % names.size()]);
}

TEST (UndoEntries, AHitCountDrawnByPlaybackIsNoEditOfItsOwn)
{
    HistoryRig rig;
    {
        const SequenceStateChannel::ScopedWrite writing (rig.model.channel.getWriterLock());
        rig.pattern.steps[1].shapeValue = 4;
        rig.pattern.steps[1].isRandom = true;
        rig.pattern.globalSwing = 0;
        rig.model.channel.publish();
    }
    rig.state.takeSnapshot();
    const auto entries = rig.state.undoHistory.size();
    const int position = rig.state.historyPosition;

    // Playback redraws the random step in the copy it plays; the editor takes the new count.
    auto* playing = rig.model.channel.acquireLatest();
    rig.state.redrawPlayedStep (*playing, 1);
    ASSERT_TRUE (rig.state.takePlayedChanges());
    ASSERT_NE (rig.pattern.steps[1].shapeValue, 4);

    auto sequence = rig.sequenceTab();
    auto& swing = sequence->getSwingSlider();
    juce::MouseWheelDetails down {};
    down.deltaY = 0.3f;
    swing.mouseWheelMove (mouseOn (swing, { 10.0f, (float) swing.getHeight() - 1.0f }), down); // below 0
    swing.finishGestureNow();
    EXPECT_EQ (rig.pattern.globalSwing, 0);
    EXPECT_EQ (rig.state.undoHistory.size(), entries) << "a wheel notch below SWING 0 after a redraw";
    EXPECT_EQ (rig.state.historyPosition, position);

    // An edit that does change something is an entry, and one undo takes it back.
    pressSlider (swing, 30);
    swing.finishGestureNow();
    ASSERT_EQ (rig.state.undoHistory.size(), entries + 1);
    EXPECT_TRUE (rig.state.undo());
    EXPECT_EQ (rig.pattern.globalSwing, 0);
    EXPECT_TRUE (rig.pattern.steps[1].isRandom);
}
