// The top bar's mode, time-signature and bar selectors, the clear, arpeggiator and
// settings buttons, the note-value row and the dice, on a real processor's state.
#include "TopBarTestRig.h"
#include "editor/lowerband/ClearButton.h"
#include "editor/lowerband/MagicDice.h"
#include "editor/lowerband/NoteValuesHolder.h"
#include "editor/topbar/ModeToggle.h"
#include "editor/topbar/PatternLengthControls.h"
#include "editor/topbar/TopBarButtons.h"

using namespace TopBarTest;

//==============================================================================
TEST (ModeToggle, arrowsStepWithWrapAroundAndZoneEdgesBelongToTheArrows)
{
    // x is in pixels of the given width. A flash of 1 is the left arrow and 2 the right one. Pixel
    // 17 of 96 and pixel 34 of 192 are the same place on the control, so both widths test the same
    // edge.
    struct Case { int width; float x; int startMode; int expectedMode; int flash; };
    const Case cases[] = {
        { 96, 0.0f, dawMode, shapeHoldMode, 1 },          // left on DAW wraps to SHAPE HOLD
        { 96, 17.0f, performMode, dawMode, 1 },           // exactly at the left edge: still the left arrow
        { 96, 79.0f, shapeHoldMode, dawMode, 2 },         // exactly at the right edge: the right arrow; wraps
        { 96, 95.0f, dawMode, performMode, 2 },
        { 192, 34.0f, dawMode, shapeHoldMode, 1 },        // zones scale with the width
        { 192, 158.0f, performMode, shapeHoldMode, 2 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.model.parameters.mode.set (c.startMode);
        // Any step other than -1 will do here: it makes the reset to -1 after the press visible.
        rig.model.currentStep = 5;
        ModeToggle toggle (rig.state);
        toggle.setSize (c.width, c.width / 4);
        settle();

        // Attached only after the toggle has been built and has settled, so the count covers the
        // press alone.
        GestureCounter gestures (*rig.model.parameters.mode.get());
        toggle.mouseDown (mouseAt (toggle, { c.x, 10.0f }));
        // Read before the message loop runs again, because the lit arrow goes dark by itself after
        // a short time.
        EXPECT_EQ (toggle.getArrowFlash(), c.flash) << "x " << c.x;
        settle();

        EXPECT_EQ (rig.model.parameters.mode->getIndex(), c.expectedMode) << "x " << c.x << " width " << c.width;
        EXPECT_EQ (gestures.gestures, 1);
        EXPECT_EQ (rig.model.currentStep.load(), -1) << "a new mode restarts the pattern";
        EXPECT_EQ (toggle.getText(), ModeToggle::getModeNames()[c.expectedMode]);

        // Polling with a generous limit keeps a slow machine from failing the test, where one
        // fixed wait could end too early.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return toggle.getArrowFlash() == 0; }, 2000))
            << "the lit arrow goes dark after 100 ms";
    }
}

TEST (ModeToggle, followsTheParameterWithoutWritingBackAndTheSameModeWritesNothing)
{
    Rig rig;
    ModeToggle toggle (rig.state);
    toggle.setSize (96, 24);
    settle();
    EXPECT_EQ (toggle.getSelectedItemIndex(), performMode) << "the default mode";
    EXPECT_TRUE (toggle.getHelpText().isEmpty()) << "PERFORM sets no help text of its own";

    GestureCounter gestures (*rig.model.parameters.mode.get());
    // Serves as a marker: if the toggle treated the host's change as a choice by the user, this
    // would become -1.
    rig.model.currentStep = 4;

    // The host (or the engine) switches the mode: shown after one tick, nothing sent back.
    rig.model.parameters.mode->setValueNotifyingHost (rig.model.parameters.mode->convertTo0to1 ((float) shapeHoldMode));
    // The listener also hears the host's own write, so the count is taken after it. Any rise from
    // here on would be the toggle writing back.
    const int changesByHost = gestures.changes;
    TestHelpers::tickSharedTimer();
    settle();
    EXPECT_EQ (toggle.getSelectedItemIndex(), shapeHoldMode);
    EXPECT_EQ (gestures.gestures, 0);
    EXPECT_EQ (gestures.changes, changesByHost);
    EXPECT_EQ (rig.model.currentStep.load(), 4);

    // Picking the mode already set: no gesture, no write, the current step stays.
    toggle.setSelectedItemIndex (shapeHoldMode, juce::sendNotificationSync);
    EXPECT_EQ (gestures.gestures, 0);
    EXPECT_EQ (rig.model.currentStep.load(), 4);

    // Picking another mode from the list writes it inside one gesture.
    toggle.setSelectedItemIndex (dawMode, juce::sendNotificationSync);
    EXPECT_EQ (rig.model.parameters.mode->getIndex(), dawMode);
    EXPECT_EQ (gestures.gestures, 1);
    EXPECT_EQ (rig.model.currentStep.load(), -1);

    // DAW follows the host's tempo and the start of its transport, not its song position:
    // the help says what plays.
    const auto dawHelp = toggle.getHelpText();
    EXPECT_TRUE (dawHelp.contains ("tempo") && dawHelp.contains ("transport starts")) << dawHelp;
    EXPECT_FALSE (dawHelp.containsIgnoreCase ("song position")) << dawHelp;
}

//==============================================================================
TEST (TimeSignature, aChangePublishesSignatureAndFittingBarsInOneEdit)
{
    // startBars and publishedBars are indices, one less than the number of bars, while barItems is
    // the length of the list. Index 3 is four bars.
    struct Case { int startSig, startBars, chosenSig; int numerator, denominator, publishedBars, barItems; };
    const Case cases[] = {
        { 0, 3, 5, 7, 8, 1, 2 },    // 4 bars, then 7/8: two bars (14 steps), never 28 steps
        { 0, 3, 10, 15, 8, 0, 1 },  // 15/8: one bar of 15 steps
        { 0, 3, 1, 3, 4, 3, 4 },    // 3/4 keeps four bars (12 steps)
        { 4, 1, 2, 5, 4, 1, 2 },    // 6/8 two bars, then 5/4: two bars stay
        { 6, 0, 0, 4, 4, 0, 4 },    // 9/8 one bar, then 4/4: one bar stays
        { 0, 2, 9, 13, 8, 0, 1 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.pattern.timeSigIdx = c.startSig;
        rig.pattern.noOfBarsIdx = c.startBars;
        // The bar selector takes its items from the model's numerator and lowers an index that
        // does not fit, so the model must match the starting signature before the selector exists.
        rig.model.applyTimeSignatureOf (rig.pattern);
        TimeSigSelComp timeSig (rig.state);
        BarSelComp bars (rig.state);
        settle();
        // Whatever the selectors published while opening is discarded, and the preset mark is
        // cleared, so the checks below see the effect of the choice alone.
        rig.drainPublished();
        rig.model.patternPreset.setModified (false);

        timeSig.setSelectedItemIndex (c.chosenSig, juce::sendNotificationSync);

        // Taken before the shared timer ticks: the bar selector has had no turn to lower the
        // count, so the signature's own edit must have done it.
        const auto* published = rig.takePublished();
        ASSERT_NE (published, nullptr) << "case " << c.chosenSig;
        EXPECT_EQ (published->timeSigIdx, c.chosenSig);
        EXPECT_EQ (published->noOfBarsIdx, c.publishedBars) << "the first publish already fits";
        const int numerator = SequenceState::timeSignatures[published->timeSigIdx].numerator;
        // The index counts from zero, hence the added one. Index 1 at 7/8 gives 2 * 7 = 14 steps,
        // while index 3 would give 28.
        EXPECT_LE ((published->noOfBarsIdx + 1) * numerator, SequenceState::numSteps);
        EXPECT_EQ (rig.model.timeSigNumerator.load(), c.numerator);
        EXPECT_EQ (rig.model.timeSigDenominator.load(), c.denominator);
        EXPECT_TRUE (rig.model.patternPreset.isModified());

        // Only now does the bar selector see the new numerator. It must rebuild its list and
        // arrive at the same index that was already published.
        TestHelpers::tickSharedTimer();
        settle();
        EXPECT_EQ (bars.getNumItems(), c.barItems);
        EXPECT_EQ (bars.getSelectedItemIndex(), c.publishedBars);
        EXPECT_EQ (rig.pattern.noOfBarsIdx, c.publishedBars);
    }
}

TEST (TimeSignature, theSameSignatureOnlySetsNumeratorAndDenominatorAndABadIndexSelectsNothing)
{
    Rig rig;
    rig.pattern.timeSigIdx = 9; // 13/8
    TimeSigSelComp timeSig (rig.state);
    settle();
    EXPECT_EQ (timeSig.getText(), "13/8");
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 13) << "opening brings the model in line";
    EXPECT_EQ (rig.model.timeSigDenominator.load(), 8);
    EXPECT_EQ (rig.takePublished(), nullptr) << "without publishing";

    // A refresh to the signature already shown sets numerator and denominator again only.
    rig.model.timeSigNumerator = 4;
    rig.model.patternPreset.setModified (false);
    // Raising the counter asks for a refresh. The selector notices it at the next tick, so nothing
    // may be checked before the tick and the settling.
    ++rig.state.timeSigCounter;
    TestHelpers::tickSharedTimer();
    settle();
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 13);
    EXPECT_EQ (rig.takePublished(), nullptr);
    EXPECT_FALSE (rig.model.patternPreset.isModified());

    // A restored index outside the list (undo or a state load bumps a counter).
    rig.pattern.timeSigIdx = 42;
    ++rig.state.patternReplacedCounter;
    TestHelpers::tickSharedTimer();
    settle();
    // Index 42 has no entry, so the box shows no selection. That empty choice must not be written
    // back: the pattern still holds 42 below.
    EXPECT_EQ (timeSig.getSelectedItemIndex(), -1);
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 13) << "numerator and denominator keep their values";
    EXPECT_EQ (rig.pattern.timeSigIdx, 42);

    // An undo restoring another signature: the selector and the model follow.
    rig.pattern.timeSigIdx = 3;
    ++rig.state.timeSigCounter;
    TestHelpers::tickSharedTimer();
    settle();
    EXPECT_EQ (timeSig.getText(), "5/8");
    EXPECT_EQ (rig.model.timeSigNumerator.load(), 5);
}

TEST (BarCount, itemsFollowTheNumeratorAndABarIndexAboveThemIsLoweredAndPublished)
{
    // The list has four, two or one entries. A numerator of 5 gives two, although three bars would
    // be only 15 steps; 8 still gives two and 9 gives one. A start index of -1 is below the list
    // and stays as it is.
    struct Case { int numerator; int startBars; int items; int bars; bool publishes; };
    const Case cases[] = {
        { 4, 3, 4, 3, false }, { 3, 2, 4, 2, false }, { 5, 3, 2, 1, true }, { 8, 1, 2, 1, false },
        { 9, 1, 1, 0, true }, { 15, 3, 1, 0, true }, { 4, -1, 4, -1, false },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.pattern.noOfBarsIdx = c.startBars;
        BarSelComp bars (rig.state);
        settle();
        rig.drainPublished();

        // Written straight to the model, without the signature selector, so that any lowering and
        // publishing comes from the bar selector at the next tick.
        rig.model.timeSigNumerator = c.numerator;
        TestHelpers::tickSharedTimer();
        settle();

        EXPECT_EQ (bars.getNumItems(), c.items) << "numerator " << c.numerator;
        EXPECT_EQ (rig.pattern.noOfBarsIdx, c.bars);
        EXPECT_EQ (bars.getSelectedItemIndex(), c.bars);
        // A copy goes out only when the index had to be lowered. With numerator 5, index 3 becomes
        // 1 and is published; with numerator 8, index 1 is the last entry and nothing is sent.
        EXPECT_EQ (rig.takePublished() != nullptr, c.publishes) << "numerator " << c.numerator;
    }

    // Choosing a bar count writes it, marks the preset and publishes.
    Rig rig;
    BarSelComp bars (rig.state);
    settle();
    rig.drainPublished();
    rig.model.patternPreset.setModified (false);
    // The synchronous notification runs the change handler inside this call, so the published copy
    // can be taken at once. Index 2 stands for three bars.
    bars.setSelectedItemIndex (2, juce::sendNotificationSync);
    const auto* published = rig.takePublished();
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (published->noOfBarsIdx, 2);
    EXPECT_TRUE (rig.model.patternPreset.isModified());
}

//==============================================================================
TEST (ClearButton, clearsAllStepsTheSelectedStepOrNothingAndAlwaysRebuildsTheSteps)
{
    // The shown tab decides first: with the sequence tab open everything is cleared, even when
    // step 3 is selected. Otherwise the selected step is cleared, and with no selection no step
    // is.
    enum Kind { all, selected, none };
    struct Case { Kind kind; bool sequenceTab; int selectedStep; };
    const Case cases[] = { { all, true, -1 }, { all, true, 3 }, { selected, false, 5 }, { none, false, -1 } };

    for (const auto& c : cases)
    {
        Rig rig;
        for (int i = 0; i < SequenceState::numSteps; ++i)
        {
            // Gives the values 1 to 8 in turn, step 8 starting again at 1. None is zero, so a
            // cleared step cannot be mistaken for an untouched one.
            rig.pattern.steps[(size_t) i].shapeValue = 1 + i % 8;
            rig.pattern.steps[(size_t) i].applyShapeDefaults();
        }
        const auto before = rig.pattern.steps;
        rig.pattern.noOfBarsIdx = 3;
        rig.pattern.selectedStep = c.selectedStep;
        rig.model.sequenceTabShown = c.sequenceTab;
        rig.model.currentStep = 7;
        rig.model.patternPreset.setModified (false);

        ClearButton clear (rig.state);
        clear.setSize (90, 9);
        EXPECT_EQ (clear.getCaption().getText(), c.sequenceTab ? ClearButton::clearAllText : ClearButton::clearStepText);
        rig.drainPublished();

        const EditorState& s = rig.state;
        // The counters may already have moved during set-up, so the values just before the press
        // are kept and only the differences are checked.
        const int rebuild = s.stepsRebuildCounter, changed = s.stepsChangedCounter, barsCount = s.barsCounter,
                  snapshots = s.snapshotRequests;
        clear.mouseDown (mouseAt (clear, { 4.0f, 4.0f }));

        const auto* published = rig.takePublished();
        // A copy is expected even when no step is cleared, because the press still drops the
        // selection and restarts the pattern.
        ASSERT_NE (published, nullptr);
        for (int i = 0; i < SequenceState::numSteps; ++i)
        {
            const bool cleared = c.kind == all || (c.kind == selected && i == c.selectedStep);
            EXPECT_EQ (published->steps[(size_t) i].shapeValue, cleared ? 0 : before[(size_t) i].shapeValue) << "step " << i;
        }
        EXPECT_EQ (published->noOfBarsIdx, c.kind == all ? 0 : 3);
        EXPECT_EQ (published->selectedStep, -1);
        EXPECT_EQ (rig.model.currentStep.load(), -1);
        // The flag starts true when everything is cleared and merely stays so. Clearing a selected
        // step turns it on, and a press that clears nothing leaves it off.
        EXPECT_EQ (rig.model.sequenceTabShown.load(), c.kind != none) << "only a cleared step switches the panel";
        EXPECT_TRUE (rig.model.patternPreset.isModified());
        EXPECT_EQ (s.stepsRebuildCounter, rebuild + 1);
        EXPECT_EQ (s.snapshotRequests, snapshots + 1);
        // Clearing everything also returns the pattern to one bar, so only then does the bars
        // counter rise. The next counter rises only for a single cleared step.
        EXPECT_EQ (s.barsCounter, barsCount + (c.kind == all ? 1 : 0));
        EXPECT_EQ (s.stepsChangedCounter, changed + (c.kind == selected ? 1 : 0));

        // The caption is not changed by the press itself but by the tick after it, which reads the
        // flag again.
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (clear.getCaption().getText(), c.kind != none ? ClearButton::clearAllText : ClearButton::clearStepText)
            << "the caption follows the flag";
    }
}

TEST (ARPButton, eachPressTogglesArpInsideOneGestureAndMarksThePreset)
{
    Rig rig;
    ARPButton arp (rig.state);
    arp.setSize (30, 24);
    GestureCounter gestures (*rig.model.parameters.arp.get());

    for (int press = 1; press <= 3; ++press)
    {
        // Cleared before each press so that every press has to set the mark itself, including the
        // one that turns the arpeggiator off.
        rig.model.patternPreset.setModified (false);
        arp.mouseDown (mouseAt (arp, { 10.0f, 10.0f }));
        EXPECT_EQ (arp.isArpOn(), press % 2 == 1);
        EXPECT_EQ (gestures.gestures, press);
        EXPECT_TRUE (rig.model.patternPreset.isModified());
        // Comparing the two truth values checks both directions: the caption has this colour when
        // the arpeggiator is on and another one when it is off.
        EXPECT_EQ (arp.getCaption().getTextColour() == juce::Colour (0xfffdff93), arp.isArpOn());
    }
}

TEST (SettingsButton, flipsTheSettingsFlag)
{
    Rig rig;
    SettingsButton button (rig.state);
    for (bool expected : { true, false, true })
    {
        button.mouseDown (mouseAt (button, { 2.0f, 2.0f }));
        EXPECT_EQ (rig.state.settingsOpen, expected);
    }
}

//==============================================================================
TEST (NoteValuesHolder, placesEightTilesAndAPressBetweenThemDropsTheSelection)
{
    Rig rig;
    std::vector<int> made;
    // The factory records each index it is asked for. The list is checked right after
    // construction, so the tiles must be made there, in order and once each.
    NoteValuesHolder row (rig.state, [&] (EditorState&, int index) {
        made.push_back (index);
        return std::make_unique<juce::Component>();
    });
    EXPECT_EQ (made, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));

    row.setSize (788, 104);
    // Tiles 0 and 7 start 686 apart, which is seven steps of 98: a tile of 78 and a gap of 20.
    EXPECT_EQ (row.getTile (0)->getBoundsInParent(), juce::Rectangle<int> (14, 6, 78, 78));
    EXPECT_EQ (row.getTile (7)->getBoundsInParent(), juce::Rectangle<int> (700, 6, 78, 78));
    EXPECT_EQ (row.getShadowRadius(), 15);
    row.setSize (394, 52);
    EXPECT_EQ (row.getShadowRadius(), 7);

    // Without a factory the row makes its own tiles, whose names count from one, so index 2 is
    // number 3.
    NoteValuesHolder standIns (rig.state);
    EXPECT_EQ (standIns.getTile (2)->getName(), "NoteValueComp 3");

    rig.pattern.selectedStep = 3;
    rig.model.sequenceTabShown = false;
    // The row is at half size here, where the first tile's left edge of 14 scales to 7, so x 5
    // lies beside the tiles.
    row.mouseDown (mouseAt (row, { 5.0f, 5.0f }));
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_TRUE (rig.model.sequenceTabShown.load());
    EXPECT_EQ (rig.takePublished(), nullptr) << "nothing is published";
}

//==============================================================================
namespace
{
    /** A categories box as the pattern browser makes it: a change writes the name into the pattern. */
    std::unique_ptr<juce::ComboBox> makeCategories (EditorState& state)
    {
        auto box = std::make_unique<juce::ComboBox>();
        // Ids start at one because a juce::ComboBox uses zero for no selection.
        int id = 1;
        for (auto name : { "Synth", "Bass", "Pad", "Lead", "Keys", "Short Strings", "Drums" })
            box->addItem (name, id++);
        box->setSelectedId (1, juce::dontSendNotification);
        // The handler is stored in the box itself, so a plain pointer stays valid as long as the
        // handler does, even after ownership moves to the caller. The state is held by reference
        // and must outlive the box.
        auto* raw = box.get();
        box->onChange = [raw, &state] { state.pattern->randomiserType = raw->getText(); };
        return box;
    }
}

TEST (MagicDice, zonesStepTheCategoryRollOrDoNothing)
{
    // A flash of 1 is the left arrow, 2 the roll and 3 the right arrow. The category is an index
    // from 0 to 6, starting at 0. On the double width each x is twice one of the positions above,
    // such as 104 for 52.
    struct Case { int width; float x; int flash; int rolls; int category; };
    const Case cases[] = {
        { 170, 0.0f, 1, 0, 6 },     // left arrow on the first category wraps to the last
        { 170, 30.0f, 1, 0, 6 },
        { 170, 40.0f, 0, 0, 0 },    // between the zones: nothing, nothing lit
        { 170, 52.0f, 2, 1, 0 },
        { 170, 119.0f, 2, 1, 0 },
        { 170, 130.0f, 0, 0, 0 },
        { 170, 141.0f, 3, 0, 1 },
        { 340, 60.0f, 1, 0, 6 },    // zones follow the width
        { 340, 104.0f, 2, 1, 0 },
        { 340, 282.0f, 3, 0, 1 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        MagicDice dice (rig.state, makeCategories (rig.state));
        // Multiplying before dividing matters with whole numbers: 340 * 79 / 170 is 158, whereas
        // 79 / 170 on its own would be 0.
        dice.setSize (c.width, c.width * 79 / 170);
        rig.pattern.selectedStep = 3;
        rig.model.sequenceTabShown = false;
        rig.drainPublished();

        // The dice acts on the release, not on the press as the buttons do, because a press may
        // also begin a drag.
        dice.mouseUp (mouseAt (dice, { c.x, 75.0f * (float) c.width / 170.0f }));
        EXPECT_EQ (dice.getFlash(), c.flash) << "x " << c.x << " width " << c.width;
        // The box posts its change notice, so the category reaches the pattern only once the
        // message loop has run.
        settle();

        EXPECT_EQ (rig.state.diceRollCounter, c.rolls);
        EXPECT_EQ (dice.getCategories().getSelectedItemIndex(), c.category);
        EXPECT_EQ (rig.pattern.selectedStep, c.rolls == 1 ? -1 : 3) << "a roll drops the selection";
        EXPECT_EQ (rig.model.sequenceTabShown.load(), c.rolls == 1);
        // Only the arrows change the box, and its change handler is what writes the name. After a
        // roll or a click between the zones there is nothing to compare.
        if (c.flash == 1 || c.flash == 3)
            EXPECT_EQ (rig.pattern.randomiserType, dice.getCategories().getText()) << "the category reaches the pattern";
        EXPECT_EQ (rig.takePublished(), nullptr) << "neither a roll request nor a category publishes";
    }
}

TEST (MagicDice, aReleaseAfterADragIsNoClickAndTheDragCarriesARandomStep)
{
    Rig rig;
    MagicDice dice (rig.state, makeCategories (rig.state));
    dice.setSize (170, 79);
    // x 80 lies within the roll zone, so the drag flag is the only thing that keeps this release
    // from rolling.
    dice.mouseUp (mouseAt (dice, { 80.0f, 30.0f }, true));
    EXPECT_EQ (rig.state.diceRollCounter, 0);
    EXPECT_EQ (dice.getFlash(), 0);

    const auto description = MagicDice::makeDragDescription();
    ASSERT_TRUE (description.isArray());
    EXPECT_EQ ((int) description[0], -1);
    EXPECT_GT ((int) description[1], 8) << "above every shape: the step becomes random";

    for (int theme : { 1, 2, 3 })
    {
        const auto image = MagicDice::makeDragImage (theme, 170.0f);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 67);
        EXPECT_EQ (image.getHeight(), 60);
    }
    // The picture's size follows the width passed in: 170 gives 67, and half of that gives 33, a
    // whole number just under 33.5.
    EXPECT_EQ (MagicDice::makeDragImage (2, 85.0f).getWidth(), 33);
}
